// What the central's module prints, written out to the line by a thread of its own, from a
// queue. A line that stops taking bytes (a stalled adapter, a paused virtual machine, a client
// that reads nothing) holds only this thread: the emulated world, the line's reader and the peer
// go on, and what is to go out waits in the queue until the line takes it again.
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

#include "jumeau/extremite.h"

class envoi_ligne {
public:
    // From the writer's thread: the line has taken nothing for `silence` while bytes waited
    // (true), or it has taken them all again (false). Once each way per stall.
    using rapport_blocage = std::function<void(bool bloquee)>;
    // From the writer's thread: a write ended otherwise than done (closed, failed, stopped);
    // nothing more is written.
    using fin_ecriture = std::function<void(extremite::issue issue)>;

    // `arret` is the line's stop descriptor: once readable, a write in progress gives up.
    envoi_ligne(extremite& ligne, int arret, std::chrono::milliseconds silence, rapport_blocage rapport,
                fin_ecriture fin);
    ~envoi_ligne();  // arreter()
    envoi_ligne(const envoi_ligne&) = delete;
    envoi_ligne& operator=(const envoi_ligne&) = delete;

    // From any thread: never waits for the line.
    void envoyer(std::string_view octets);
    // What is still queued is dropped; a write in progress ends once `arret` is readable.
    void arreter();

private:
    void ecrire_tout();

    extremite& ligne_;
    int arret_;
    std::chrono::milliseconds silence_;
    rapport_blocage rapport_;
    fin_ecriture fin_;

    std::mutex verrou_;  // the queue's own, never the world's
    std::condition_variable change_;
    std::string file_;
    bool fini_ = false;
    std::thread fil_;  // last: started once all above is there
};
