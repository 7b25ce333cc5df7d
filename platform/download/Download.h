#pragma once

#include <QString>

#include <chrono>

class QFileDevice;

namespace download {

// Bounds of one transfer. A transfer that would pass any of them is aborted and counts as failed.
struct Limits {
    std::chrono::seconds connectTimeout{15};
    std::chrono::seconds totalTimeout{300};
    qint64 maxBytes = 0;   // the body may not be longer than this
};

struct Result {
    QString error;   // empty when the whole body arrived
    bool ok() const { return error.isEmpty(); }
};

// Addresses we fetch from: HTTPS anywhere, plain HTTP only to this machine (a loopback address,
// which is what a local test server or a developer's mirror uses). Everything else is refused
// before any connection is made.
bool isAllowedAddress(const QString& url);

// Fetches url synchronously into the file at path (created or emptied), following HTTPS
// redirects only, with the server's certificate verified. On failure the file may hold a part
// of the body; the caller decides what to do with it.
Result fetchToFile(const QString& url, const QString& path, const Limits& limits);

// The same into a file the caller has opened for writing (created the way it must be), from
// its current position on.
Result fetchInto(const QString& url, QFileDevice& file, const Limits& limits);

} // namespace download
