#pragma once

#include "requests/request_table.h"

#include <QList>
#include <QRect>
#include <QString>
#include <QStringList>

// Where the window of a watched request stood: the request, by its row in its file and the
// fields that tell it (RequestIdentity), and the window's normal geometry.
struct WatchWindowPlace {
    int row = 0;
    QStringList request;
    QRect geometry;

    bool operator==(const WatchWindowPlace&) const = default;
};

// What tells a request from the others of its file: its ID, device, slave, function, address,
// length and name, as the file holds them.
QStringList RequestIdentity(const TRequestRecord& record);

// The row of `table` that holds the request of `place`: its own row when the request is still
// there, else the first that is that request; -1 when the file holds it no more (deleted,
// changed, or the list was not saved), so no window opens on another request.
int RowOfPlace(const TRequestTable& table, const WatchWindowPlace& place);
// The first row of `table` that is the request told by `request` (RequestIdentity); -1 for none.
int RowOfRequest(const TRequestTable& table, const QStringList& request);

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
