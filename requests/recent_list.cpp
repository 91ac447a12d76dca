#include "requests/recent_list.h"

#include "platform/atomic_file.h"
#include "platform/file_read.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QStandardPaths>

// JSON keeps any character a path may hold, line breaks included.
std::optional<QString> TRecentList::Open() {
    paths_.clear();
    std::optional<QByteArray> content;
    try {
        content = ReadRegularFile(storePath_, kMaxSmallFileBytes);
    } catch (const FileReadError& error) {
        return QString::fromUtf8(error.what());
    }
    if (!content)
        return std::nullopt;
    const QJsonArray stored = QJsonDocument::fromJson(*content).array();
    for (const QJsonValue& value : stored) {
        const QString path = value.toString();
        if (!path.isEmpty() && !paths_.contains(path) && paths_.size() < kMaxPaths)
            paths_.append(path);
    }
    return std::nullopt;
}

void TRecentList::Add(const QString& path) {
    paths_.removeAll(path);
    paths_.prepend(path);
    while (paths_.size() > kMaxPaths)
        paths_.removeLast();
    Store();
}

void TRecentList::Clear() {
    paths_.clear();
    Store();
}

void TRecentList::Store() const {
    WriteFileAtomically(storePath_, QJsonDocument(QJsonArray::fromStringList(paths_)).toJson());
}

QString RecentListStorePath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Corvanel/RecentFiles.json");
}

void TRecentMenu::MRUListEnumText(const QString& path, int position) {
    if (path.isEmpty())
        return;
    for (const TRecentMenuEntry& entry : entries_) {
        if (entry.path.compare(path, Qt::CaseInsensitive) == 0)
            return;
    }
    entries_.append({path, position});
}

void TRecentMenu::AddPaths(const QStringList& paths) {
    for (int position = 0; position < paths.size(); ++position)
        MRUListEnumText(paths.at(position), position);
}
