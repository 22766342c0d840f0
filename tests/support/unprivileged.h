// File permissions do not bind root. As root, this takes the user and group
// nobody (65534) as the effective ones for its life, so that a folder with
// mode 000 cannot be opened; any other user is bound already. The files a
// test reads must be reachable for that user.
#pragma once

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

class BoundByPermissions {
public:
    BoundByPermissions()
    {
        if (geteuid() != 0) {
            bound = true;
            return;
        }
        if (setegid(65534) != 0) {
            why = std::string("cannot take group 65534: ") + std::strerror(errno);
            return;
        }
        if (seteuid(65534) != 0) {
            why = std::string("cannot take user 65534: ") + std::strerror(errno);
            if (setegid(0) != 0) std::abort();
            return;
        }
        bound = switched = true;
    }
    ~BoundByPermissions()
    {
        if (switched && (seteuid(0) != 0 || setegid(0) != 0)) std::abort();
    }
    BoundByPermissions(const BoundByPermissions&) = delete;
    BoundByPermissions& operator=(const BoundByPermissions&) = delete;

    bool Bound() const { return bound; }
    const std::string& Why() const { return why; }  // when not bound

private:
    bool bound = false;
    bool switched = false;
    std::string why;
};
