#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// The request files the user loaded or saved last: up to ten full paths, the most recent
// first, kept for the user in a small file of the configuration folder.
class TRecentList {
public:
    static constexpr int kMaxPaths = 10;

    explicit TRecentList(QString storePath) : storePath_(std::move(storePath)) {}

    // Reads the stored list; a missing or damaged store gives an empty list. A store that cannot
    // be read (not a regular file, over its cap) gives an empty list too, and the message why.
    std::optional<QString> Open();
    const QStringList& Paths() const { return paths_; }
    // Puts `path` at the top, moving it there when it is already in the list (paths are
    // compared exactly: on this system two spellings are two files); the eleventh path drops
    // out. Stores the list; throws AtomicFileError when it cannot be stored.
    void Add(const QString& path);
    void Clear();

private:
    void Store() const;

    QString storePath_;
    QStringList paths_;
};

// "$XDG_CONFIG_HOME/Corvanel/RecentFiles.json", by default under "~/.config".
QString RecentListStorePath();

// An entry of the recent-list menu: the path it loads and its position in the list when the
// entry was made.
struct TRecentMenuEntry {
    QString path;
    int position = 0;
    bool operator==(const TRecentMenuEntry&) const = default;
};

// The path entries of the menu on "Load". Entries are only ever appended: a path already in
// the menu, in any letter case, keeps its place, so the menu is not the list's order.
class TRecentMenu {
public:
    // Appends an entry for `path` unless it is empty or already in the menu.
    void MRUListEnumText(const QString& path, int position);
    void AddPaths(const QStringList& paths);
    void Clear() { entries_.clear(); }
    const QList<TRecentMenuEntry>& Entries() const { return entries_; }

private:
    QList<TRecentMenuEntry> entries_;
};
