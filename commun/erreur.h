// Reporting a failure the way the board functions do: -1 with errno set.
#pragma once

#include <cerrno>

inline int echec(int numero) {
    errno = numero;
    return -1;
}

// Keeps errno across clean-up code (closing a descriptor may change it).
class garde_errno {
public:
    garde_errno() noexcept : numero_(errno) {}
    garde_errno(const garde_errno&) = delete;
    garde_errno& operator=(const garde_errno&) = delete;
    ~garde_errno() { errno = numero_; }

private:
    int numero_;
};
