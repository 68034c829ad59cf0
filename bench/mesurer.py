"""Measures the figures of bench/run and prints them as one table. Nothing is judged here.

Usage: python3 mesurer.py BUILD_DIR SOURCE_DIR [serie]
(serie: the serial back end's figures only, the simulation's left out.)
"""
import os
import pathlib
import platform
import re
import subprocess
import sys
import threading
import time
import tty

BUILD = pathlib.Path(sys.argv[1]).resolve()
SOURCE = pathlib.Path(sys.argv[2]).resolve()
SIMULATION = BUILD / "simulation" / "quento-simulation"
BANC_SERIE = BUILD / "bench" / "banc_serie"
PROGRAMME_VIDE = BUILD / "bench" / "programme_vide"
PYSERIAL = SOURCE / "bench" / "pyserial_boucle.py"
PYTHON = "/usr/bin/python3"  # Debian's, which sees Debian's python3-serial

TENTATIVES = 10000
LONGUES = {
    "sans pair": ["--sans-pair", "--tentatives", str(TENTATIVES), "--duree", "30j"],
    "sans module": ["--sans-module", "--tentatives", str(TENTATIVES), "--duree", "30j"],
}
COURTES = {
    "saine": [],
    "retard 135": ["--retard", "135"],
    "retard 20s": ["--retard", "20s"],
    "pair muet": ["--pair-muet"],
    "synchronisation": ["--synchronisation"],
}
MIO = 1 << 20
FOIS_SERIE = 5
SERIE_SEULE = sys.argv[3:] == ["serie"]


def lancer(commande, coeurs=None):
    """Runs a command to its end; returns (wall s, CPU s)."""
    if coeurs is not None:
        commande = ["taskset", "-c", coeurs] + commande
    debut = time.perf_counter()
    p = subprocess.Popen(commande, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    _, _, usage = os.wait4(p.pid, 0)
    mur = time.perf_counter() - debut
    return mur, usage.ru_utime + usage.ru_stime


def meilleur(commande, fois, coeurs=None):
    """The fastest of a few runs: what the machine can do when nothing else gets in the way."""
    return min((lancer(commande, coeurs) for _ in range(fois)), key=lambda r: r[0])


def temps_virtuel_sain():
    trace = BUILD / "bench-trace-saine.txt"
    subprocess.run([str(SIMULATION), "--trace", str(trace)], stdout=subprocess.DEVNULL, check=True)
    derniere = trace.read_text().strip().splitlines()[-1]
    return float(derniere.split()[0])


def cote_a_cote(commandes, fois):
    """Short commands run in turn, one after the other, `fois` times each, so that whatever else
    the machine does weighs on all of them alike; returns each one's least wall and CPU seconds
    (what the machine does when nothing gets in the way), process start included."""
    muet = [(os.POSIX_SPAWN_OPEN, fd, os.devnull, os.O_WRONLY, 0) for fd in (1, 2)]
    murs = [[] for _ in commandes]
    cpus = [[] for _ in commandes]
    for _ in range(fois):
        for i, commande in enumerate(commandes):
            debut = time.perf_counter()
            pid = os.posix_spawn(commande[0], commande, os.environ, file_actions=muet)
            _, _, usage = os.wait4(pid, 0)
            murs[i].append(time.perf_counter() - debut)
            cpus[i].append(usage.ru_utime + usage.ru_stime)
    return [(min(m), min(c)) for m, c in zip(murs, cpus)]


def rss_max(commande):
    """Peak RSS in KiB, through GNU time: a process started from Python would inherit Python's."""
    sortie = subprocess.run(["/usr/bin/time", "-f", "%M"] + commande, stdout=subprocess.DEVNULL,
                            stderr=subprocess.PIPE, check=False).stderr.decode()
    return int(sortie.strip().splitlines()[-1])


class pseudo_terminal:
    """A pseudo-terminal in raw mode: the bench holds the master side, a port program the other."""

    def __init__(self):
        self.maitre, self.esclave = os.openpty()
        tty.setraw(self.esclave)  # no echo, no line editing before the program sets its own mode
        self.chemin = os.ttyname(self.esclave)

    def fermer(self):
        os.close(self.maitre)
        os.close(self.esclave)


def nourrir(maitre, octets, morceau=4096):
    bloc = (bytes(range(256)) * 16)[:morceau]
    envoyes = 0
    while envoyes < octets:
        envoyes += os.write(maitre, bloc[: min(len(bloc), octets - envoyes)])


def vider(maitre, octets):
    recus = 0
    while recus < octets:
        recus += len(os.read(maitre, 65536))


def port_sous_charge(commande, sens, octets, morceau=4096):
    """Runs a port program on a fresh pseudo-terminal while the bench feeds (in writes of
    `morceau` bytes) or drains the other side; returns the CPU seconds the program reports for its
    loop, and the peak RSS (KiB) it reports, if it does."""
    pt = pseudo_terminal()
    try:
        if sens == "recevoir":
            aide = threading.Thread(target=nourrir, args=(pt.maitre, octets, morceau))
        else:
            aide = threading.Thread(target=vider, args=(pt.maitre, octets))
        p = subprocess.Popen(commande(pt.chemin), stdout=subprocess.PIPE)
        p.stdout.readline()  # "ouvert": the program has opened (and flushed) the port
        aide.start()
        sortie = p.stdout.read().decode()
        statut = p.wait()
        aide.join()
        if statut != 0:
            raise RuntimeError(f"{commande(pt.chemin)} failed")
        rss = re.search(r"rss_kio=([0-9]+)", sortie)
        return float(re.search(r"cpu_s=([0-9.]+)", sortie).group(1)), int(rss.group(1)) if rss else 0
    finally:
        pt.fermer()


def port_silencieux():
    pt = pseudo_terminal()
    try:
        debut = time.perf_counter()
        sortie = subprocess.run([str(BANC_SERIE), "silence", pt.chemin], stdout=subprocess.PIPE,
                                check=True).stdout.decode()
        mur = time.perf_counter() - debut
        return float(re.search(r"cpu_s=([0-9.]+)", sortie).group(1)), mur
    finally:
        pt.fermer()


def figures_noyau():
    """The real-kernel guests' figure, when their CI stage has left it in build/noyau/chiffres.txt:
    one row a machine, its name, wall (ms), wall ÷ 5 800 ms, CPU (ms), peak RSS (kB)."""
    fichier = SOURCE / "build" / "noyau" / "chiffres.txt"
    if not fichier.is_file():
        return "—", "no build/noyau/chiffres.txt (its stage, .ci/noyau, has not run here)"
    rapports = []
    for ligne in fichier.read_text(errors="replace").splitlines():
        champs = ligne.split()
        if len(champs) >= 5:
            try:
                rapports.append(f"{champs[0]} {float(champs[2]):.2f}")
            except ValueError:
                continue  # the heading
    if not rapports:
        return "—", f"{fichier.relative_to(SOURCE)} holds no run"
    return ", ".join(rapports), f"from {fichier.relative_to(SOURCE)} (guest's own clock, 5 800 ms of pauses)"


def main():
    lignes = []

    def ligne(mesure, valeur, note=""):
        lignes.append((mesure, valeur, note))
        print(f"  {mesure}: {valeur} {note}", file=sys.stderr, flush=True)

    if not SERIE_SEULE:
        mesurer_simulation(ligne)
    mesurer_serie(ligne)
    if not SERIE_SEULE:
        print("measuring quento-releves on a year and on three years of runs...", file=sys.stderr, flush=True)
        sys.path.insert(0, str(SOURCE / "bench"))
        import mesurer_releves
        mesurer_releves.figures(BUILD, cote_a_cote, ligne, rss_max)
        import mesurer_graphique
        mesurer_graphique.figures(BUILD, ligne)
        valeur, note = figures_noyau()
        ligne("real-kernel guest: wall ÷ mandated pauses", valeur, note)
    tableau(lignes)


def mesurer_simulation(ligne):
    print("measuring the simulation...", file=sys.stderr, flush=True)
    virtuel = temps_virtuel_sain()
    (rien, cpu_rien), (vide, cpu_vide), (sain, cpu_sain) = cote_a_cote(
        [["/bin/true"], [str(PROGRAMME_VIDE)], [str(SIMULATION)]], 300)
    ligne("simulation, healthy run: virtual ÷ wall", f"{virtuel / sain:,.0f} ×",
          f"{virtuel:.1f} s virtual in {sain * 1e3:.2f} ms, process start included")
    ligne("simulation, healthy run: wall − /bin/true", f"{(sain - rien) * 1e3:.2f} ms",
          f"{sain * 1e3:.2f} ms vs {rien * 1e3:.2f} ms; CPU {cpu_sain * 1e3:.2f} ms vs {cpu_rien * 1e3:.2f} ms "
          f"(fastest of 300, in turn)")
    ligne("simulation, healthy run: wall − an empty C++ program", f"{(sain - vide) * 1e3:.2f} ms",
          f"{vide * 1e3:.2f} ms, CPU {cpu_vide * 1e3:.2f} ms for bench/programme_vide: the C++ library's start")
    for nom, options in LONGUES.items():
        mur, _ = meilleur([str(SIMULATION)] + options, 3)
        ligne(f"simulation, failed attempt {nom}", f"{mur / TENTATIVES * 1e6:.1f} µs",
              f"{TENTATIVES} attempts in {mur:.3f} s (best of 3)")
    for coeurs, libelle in (("0", "1 core"), ("0,1", "2 cores")):
        pire = (0.0, "")
        for nom, options in {**COURTES, **LONGUES}.items():
            fois = 3 if nom in LONGUES else 10
            total_mur = total_cpu = 0.0
            for _ in range(fois):
                mur, cpu = lancer([str(SIMULATION)] + options, coeurs)
                total_mur += mur
                total_cpu += cpu
            pire = max(pire, (total_cpu / total_mur, nom))
        ligne(f"simulation, CPU ÷ wall on {libelle} (taskset -c {coeurs})", f"{pire[0]:.2f}",
              f"worst scenario: {pire[1]}")
    rss = {nom: rss_max([str(SIMULATION)] + options) for nom, options in {**COURTES, **LONGUES}.items()}
    plus = max(rss, key=rss.get)
    ligne("simulation, peak RSS", f"{rss[plus] / 1024:.1f} MiB",
          f"largest of the scenarios: {plus}; healthy run {rss['saine'] / 1024:.1f} MiB")


def mesurer_serie(ligne):

    print("measuring the serial back end on a pseudo-terminal...", file=sys.stderr, flush=True)
    # Each loop the least of a few runs, taken in turn, so that whatever else the machine does
    # weighs on all of them alike.
    recus = {"cpp": [], "py1": [], "py_attente": []}
    rss_cpp = 0
    for _ in range(FOIS_SERIE):
        cpu, rss_cpp = port_sous_charge(lambda p: [str(BANC_SERIE), "recevoir", p, str(MIO)], "recevoir", MIO)
        recus["cpp"].append(cpu)
        if not recus["py1"]:  # some 500 times slower: once is enough
            recus["py1"].append(port_sous_charge(lambda p: [PYTHON, str(PYSERIAL), "recevoir", p, str(MIO)],
                                                 "recevoir", MIO)[0])
        recus["py_attente"].append(port_sous_charge(
            lambda p: [PYTHON, str(PYSERIAL), "recevoir_en_attente", p, str(MIO)], "recevoir", MIO)[0])
    recu_cpp, recu_py, recu_attente = (min(recus[c]) for c in ("cpp", "py1", "py_attente"))
    ligne("serial back end, CPU per MiB received in 4 KiB writes", f"{recu_cpp:.4f} s",
          f"serialGetchar a byte; least of {FOIS_SERIE}, runs "
          + " ".join(f"{c:.4f}" for c in sorted(recus["cpp"])))
    ligne("  pyserial read(in_waiting or 1) loop, in 4 KiB writes", f"{recu_attente:.4f} s",
          f"{recu_attente / recu_cpp:.2f} × ours; runs " + " ".join(f"{c:.4f}" for c in sorted(recus["py_attente"])))
    ligne("  pyserial read(1) loop, in 4 KiB writes", f"{recu_py:.3f} s", f"{recu_py / recu_cpp:.0f} × ours")
    # As a UART hands bytes over: a few at each interrupt (the Pi's PL011 holds 16 in its receive
    # FIFO), each wake-up of the reader finding little.
    morceau = 16
    petits = {"cpp": [], "py_attente": []}
    for _ in range(FOIS_SERIE):
        petits["cpp"].append(port_sous_charge(lambda p: [str(BANC_SERIE), "recevoir", p, str(MIO)], "recevoir",
                                              MIO, morceau)[0])
        petits["py_attente"].append(port_sous_charge(
            lambda p: [PYTHON, str(PYSERIAL), "recevoir_en_attente", p, str(MIO)], "recevoir", MIO, morceau)[0])
    petit_cpp, petit_attente = min(petits["cpp"]), min(petits["py_attente"])
    ligne(f"serial back end, CPU per MiB received in {morceau}-byte writes", f"{petit_cpp:.4f} s",
          f"least of {FOIS_SERIE}, runs " + " ".join(f"{c:.4f}" for c in sorted(petits["cpp"])))
    ligne(f"  pyserial read(in_waiting or 1) loop, in {morceau}-byte writes", f"{petit_attente:.4f} s",
          f"{petit_attente / petit_cpp:.2f} × ours; runs " + " ".join(f"{c:.4f}" for c in sorted(petits["py_attente"])))
    taille = 64
    envoi_cpp, _ = port_sous_charge(lambda p: [str(BANC_SERIE), "envoyer", p, str(MIO), str(taille)], "envoyer", MIO)
    envoi_py, _ = port_sous_charge(lambda p: [PYTHON, str(PYSERIAL), "envoyer", p, str(MIO), str(taille)],
                                   "envoyer", MIO)
    ligne("serial back end, CPU per MiB sent", f"{envoi_cpp:.3f} s",
          f"{taille}-byte serialPuts; pyserial write(): {envoi_py:.3f} s ({envoi_py / envoi_cpp:.1f} × more)")
    silence_cpu, silence_mur = port_silencieux()
    ligne("serial back end, CPU while blocked on a silent line", f"{silence_cpu * 1e3:.1f} ms",
          f"one read, {silence_mur:.1f} s until its time-out")
    ligne("serial back end, peak RSS", f"{rss_cpp / 1024:.1f} MiB", "receiving 1 MiB")


def tableau(lignes):
    modele = "?"
    for l in pathlib.Path("/proc/cpuinfo").read_text().splitlines():
        if l.startswith("model name"):
            modele = l.split(":", 1)[1].strip()
            break
    print()
    charge = os.getloadavg()[0]
    print(f"Quento benchmarks, {time.strftime('%Y-%m-%d %H:%M UTC', time.gmtime())}, "
          f"{os.cpu_count()} CPUs ({modele}), {platform.system()} {platform.release()}, "
          f"load average {charge:.1f} (other work on the machine makes the times noisier)")
    largeur = [max(len(l[i]) for l in lignes + [("figure", "value", "")]) for i in range(3)]
    print(f"| {'figure'.ljust(largeur[0])} | {'value'.ljust(largeur[1])} | {'how'.ljust(largeur[2])} |")
    print(f"|{'-' * (largeur[0] + 2)}|{'-' * (largeur[1] + 2)}|{'-' * (largeur[2] + 2)}|")
    for mesure, valeur, note in lignes:
        print(f"| {mesure.ljust(largeur[0])} | {valeur.ljust(largeur[1])} | {note.ljust(largeur[2])} |")


main()
