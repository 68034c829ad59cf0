#include "commun/flux_descripteur.h"

#include <unistd.h>

#include <cerrno>

flux_descripteur::flux_descripteur(int descripteur) : descripteur_(descripteur) {
    setp(tampon_.data(), tampon_.data() + tampon_.size());
}

int flux_descripteur::fermer() {
    vider();
    const int fd = descripteur_.relacher();
    if (fd >= 0 && ::close(fd) != 0 && erreur_ == 0 && errno != EINTR) {
        erreur_ = errno;
    }
    return erreur_;
}

int flux_descripteur::synchroniser_disque() {
    vider();
    if (erreur_ == 0 && ::fsync(descripteur_.valeur()) != 0 && errno != EINVAL && errno != EROFS) {
        erreur_ = errno;  // EINVAL, EROFS: a device or a special file, with nothing to sync
    }
    return erreur_;
}

flux_descripteur::int_type flux_descripteur::overflow(int_type c) {
    vider();
    if (erreur_ != 0) {
        return traits_type::eof();
    }
    if (!traits_type::eq_int_type(c, traits_type::eof())) {
        *pptr() = traits_type::to_char_type(c);
        pbump(1);
    }
    return traits_type::not_eof(c);
}

int flux_descripteur::sync() {
    vider();
    return erreur_ == 0 ? 0 : -1;
}

void flux_descripteur::vider() {
    const char* debut = pbase();
    const char* const fin = pptr();
    while (erreur_ == 0 && debut < fin) {
        const ssize_t ecrits = ::write(descripteur_.valeur(), debut, static_cast<std::size_t>(fin - debut));
        if (ecrits < 0) {
            if (errno != EINTR) {
                erreur_ = errno;
            }
            continue;
        }
        debut += ecrits;
    }
    setp(tampon_.data(), tampon_.data() + tampon_.size());
}
