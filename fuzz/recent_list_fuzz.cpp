#include "requests/recent_list.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

namespace {

const QString& StorePath() {
    static const QString path = QStringLiteral("/tmp/corvanel-recent-fuzz-%1.json").arg(::getpid());
    return path;
}

// Half the inputs are the store's bytes as they stand (a damaged store), half a JSON array of
// the input's NUL-separated parts, so that lists of every length, with empty paths and
// repeats, reach the reader and not only text that JSON refuses.
QByteArray StoreBytes(const QByteArray& input) {
    if (input.isEmpty() || input.front() % 2 == 0)
        return input;
    QJsonArray paths;
    for (const QByteArray& part : input.mid(1).split('\0'))
        paths.append(QString::fromUtf8(part));
    return QJsonDocument(paths).toJson();
}

void WriteStore(const QByteArray& bytes) {
    QFile file(StorePath());
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        std::abort();
    file.write(bytes);
}

// What every list holds: at most ten paths, none empty, none twice.
void CheckList(QStringList paths) {
    if (paths.size() > TRecentList::kMaxPaths || paths.contains(QString()) ||
        paths.removeDuplicates() != 0)
        std::abort();
}

} // namespace

// A damaged or hand-edited store of the recent list: it reads as a list, and a path added to it
// comes back first, with the others after it in their order.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    WriteStore(
        StoreBytes(QByteArray(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size))));
    TRecentList recent(StorePath());
    recent.Open();
    CheckList(recent.Paths());
    QStringList expected = recent.Paths();
    const QString added = QStringLiteral("/fuzz/added.Req");
    expected.removeAll(added);
    expected.prepend(added);
    expected = expected.mid(0, TRecentList::kMaxPaths);
    recent.Add(added);
    TRecentList reread(StorePath());
    reread.Open();
    if (reread.Paths() != expected)
        std::abort();
    return 0;
}
