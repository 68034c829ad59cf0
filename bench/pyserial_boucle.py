"""The same work as banc_serie, done by a pyserial loop: for bench/run, run by Debian's python3."""
import resource
import sys

import serial


def cpu():
    usage = resource.getrusage(resource.RUSAGE_SELF)
    return usage.ru_utime + usage.ru_stime


def main():
    action, port = sys.argv[1], sys.argv[2]
    ligne = serial.Serial(port, 115200, timeout=10)
    print("ouvert", flush=True)
    octets = 0
    debut = cpu()
    if action == "recevoir":
        voulus = int(sys.argv[3])
        while octets < voulus:
            if len(ligne.read(1)) != 1:  # one byte a call, as serialGetchar
                sys.exit(f"pyserial_boucle: time-out after {octets} bytes")
            octets += 1
    elif action == "recevoir_en_attente":
        voulus = int(sys.argv[3])
        while octets < voulus:
            # Everything the kernel holds in one call, or a wait for the next byte: pyserial's
            # own advice for a fast reader.
            lus = len(ligne.read(ligne.in_waiting or 1))
            if lus == 0:
                sys.exit(f"pyserial_boucle: time-out after {octets} bytes")
            octets += lus
    elif action == "envoyer":
        voulus, taille = int(sys.argv[3]), int(sys.argv[4])
        morceau = b"q" * taille
        while octets < voulus:
            ligne.write(morceau)
            octets += taille
    else:
        sys.exit("usage: pyserial_boucle.py recevoir|recevoir_en_attente PORT OCTETS | envoyer PORT OCTETS TAILLE")
    passe = cpu() - debut
    ligne.close()
    print(f"cpu_s={passe:.6f} octets={octets}")


main()
