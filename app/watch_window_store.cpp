#include "app/watch_window_store.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStandardPaths>

namespace {

// The most windows kept for one file: a damaged store must not open thousands.
constexpr int kMaxPlacesPerFile = 64;

QJsonArray StoredFiles(const QString& storePath) {
    try {
        if (const std::optional<QByteArray> content =
                ReadRegularFile(storePath, kMaxSmallFileBytes))
            return QJsonDocument::fromJson(*content).array();
    } catch (const FileReadError&) {
        // An unreadable store only means no window is reopened.
    }
    return {};
}

QJsonObject PlaceObject(const WatchWindowPlace& place) {
    return {{"row", place.row},
            {"request", QJsonArray::fromStringList(place.request)},
            {"x", place.geometry.x()},
            {"y", place.geometry.y()},
            {"width", place.geometry.width()},
            {"height", place.geometry.height()}};
}

std::optional<WatchWindowPlace> ReadPlace(const QJsonValue& value) {
    const QJsonObject object = value.toObject();
    const int row = object.value("row").toInt(-1);
    QStringList request;
    for (const QJsonValue& field : object.value("request").toArray())
        request << field.toString();
    // A place that does not tell its request (as stores of earlier versions) could open a
    // window on another one.
    if (row < 0 || request.isEmpty())
        return std::nullopt;
    return WatchWindowPlace{row, request,
                            QRect(object.value("x").toInt(), object.value("y").toInt(),
                                  object.value("width").toInt(), object.value("height").toInt())};
}

} // namespace

QList<WatchWindowPlace> TWatchWindowStore::PlacesOf(const QString& requestFile) const {
    QList<WatchWindowPlace> places;
    for (const QJsonValue& entry : StoredFiles(storePath_)) {
        const QJsonObject file = entry.toObject();
        if (file.value("file").toString() != requestFile)
            continue;
        for (const QJsonValue& window : file.value("windows").toArray()) {
            const std::optional<WatchWindowPlace> place = ReadPlace(window);
            if (place && places.size() < kMaxPlacesPerFile)
                places.append(*place);
        }
        break;
    }
    return places;
}

void TWatchWindowStore::Store(const QString& requestFile,
                              const QList<WatchWindowPlace>& places) const {
    QJsonArray files;
    if (!places.isEmpty()) {
        QJsonArray windows;
        for (const WatchWindowPlace& place : places)
            windows.append(PlaceObject(place));
        files.append(QJsonObject{{"file", requestFile}, {"windows", windows}});
    }
    for (const QJsonValue& entry : StoredFiles(storePath_)) {
        if (files.size() >= kMaxFiles)
            break;
        const QString file = entry.toObject().value("file").toString();
        if (!file.isEmpty() && file != requestFile)
            files.append(entry);
    }
    WriteFileAtomically(storePath_, QJsonDocument(files).toJson());
}

QStringList RequestIdentity(const TRequestRecord& record) {
    QStringList identity;
    for (const RequestField field :
         {RequestField::ID, RequestField::IP, RequestField::PORT, RequestField::SLAVE,
          RequestField::FUNCTION, RequestField::ADDRESS, RequestField::LENGTH, RequestField::NAME})
        identity << record.AsString(field);
    return identity;
}

int RowOfPlace(const TRequestTable& table, const WatchWindowPlace& place) {
    const int count = table.RecordCount();
    if (place.row < count && RequestIdentity(table.RecordAt(place.row)) == place.request)
        return place.row;
    return RowOfRequest(table, place.request);
}

int RowOfRequest(const TRequestTable& table, const QStringList& request) {
    for (int row = 0; row < table.RecordCount(); ++row) {
        if (RequestIdentity(table.RecordAt(row)) == request)
            return row;
    }
    return -1;
}

QString WatchWindowStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvanel/WatchWindows.json");
}
