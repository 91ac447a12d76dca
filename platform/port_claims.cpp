#include "platform/port_claims.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <mutex>
#include <set>

namespace {

// Claims are made on the window's thread and checked on any thread that opens a port.
std::mutex claimsMutex;
std::multiset<std::string> claims;

} // namespace

std::string PortDevicePath(const std::string& port) {
    return port.starts_with('/') ? port : "/dev/" + port;
}

std::string PortIdentity(const std::string& port) {
    std::string lower = port;
    std::transform(lower.begin(), lower.end(), lower.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (lower.starts_with("tcp://"))
        return lower;
    const std::filesystem::path path = PortDevicePath(port);
    std::error_code error;
    const std::filesystem::path canonical = std::filesystem::weakly_canonical(path, error);
    return error ? path.string() : canonical.string();
}

bool PortListenedTo(const std::string& port) {
    const std::string identity = PortIdentity(port);
    const std::lock_guard lock(claimsMutex);
    return claims.contains(identity);
}

TPortClaim::TPortClaim(const std::string& port) : identity_(PortIdentity(port)) {
    const std::lock_guard lock(claimsMutex);
    claims.insert(identity_);
}

TPortClaim::~TPortClaim() {
    const std::lock_guard lock(claimsMutex);
    claims.erase(claims.find(identity_));
}
