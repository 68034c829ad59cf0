// Why a TLS connection to the broker failed, said in French from what libmosquitto logged while it
// failed: its own check of the host name, then OpenSSL's error queue. The library's code for all of
// them is one ("A TLS error occurred."), which tells a user nothing of what to change.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// `journal`: the library's error lines of this connection, in order; `hote`, `port` and
// `fichier_ac` as the configuration gives them.
std::string cause_tls(const std::vector<std::string>& journal, std::string_view hote, int port,
                      std::string_view fichier_ac);
