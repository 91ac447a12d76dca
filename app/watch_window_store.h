#pragma once

#include <QList>
#include <QRect>
#include <QString>

// Where the window of a watched request stood: the request's row in its file and the window's
// normal geometry.
struct WatchWindowPlace {
    int row = 0;
    QRect geometry;

    bool operator==(const WatchWindowPlace&) const = default;
};

// The watch windows that were open over each request file, kept beside the recent list (the
// request file itself stays as the user wrote it). The files stored last come first; the
// oldest drop out beyond `kMaxFiles`.
class TWatchWindowStore {
public:
    static constexpr int kMaxFiles = 50;

    explicit TWatchWindowStore(QString storePath) : storePath_(std::move(storePath)) {}

    // The places stored for `requestFile`; none for a file without any, and for a store that is
    // missing, damaged or cannot be read.
    QList<WatchWindowPlace> PlacesOf(const QString& requestFile) const;
    // Replaces the places of `requestFile`; no places forget the file. Throws AtomicFileError
    // when the store cannot be written.
    void Store(const QString& requestFile, const QList<WatchWindowPlace>& places) const;

private:
    QString storePath_;
};

// "$XDG_CONFIG_HOME/Corvanel/WatchWindows.json", by default under "~/.config".
QString WatchWindowStorePath();
