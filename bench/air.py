"""How often a run of the central needs a second attempt, how often neighbours keep it from the
peer, and how often every peer is read with the peers listed in the central's configuration:
quento-simulation run under many seeds, its exit status and result lines counted. Nothing is
judged here.

Usage: python3 air.py SIMULATION [SEEDS]
"""
import concurrent.futures
import os
import subprocess
import sys
import tempfile

SIMULATION = sys.argv[1]
GRAINES = int(sys.argv[2]) if len(sys.argv) > 2 else 400

# The peer's advertising intervals: Bluetooth's shortest, the module's own, and slower ones.
INTERVALLES = ["20ms", "50ms", "100ms", "150ms", "200ms", "500ms", "1s", "2s"]
VOISINS = [1, 3, 6]
SCAN_S = 0.100  # the central's scan: "f", a 100 ms pause, "x"


def course(options):
    """The exit status, how many attempts found nobody ("Problèmes de connexion"), and the result
    lines."""
    fin = subprocess.run([SIMULATION] + options, stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    return fin.returncode, fin.stderr.count("Problèmes de connexion".encode()), fin.stdout.count(b"\n")


def courses(options, graines):
    with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count()) as pool:
        return list(pool.map(lambda g: course(options + ["--graine", str(g)]), range(graines)))


def manque_attendu(intervalle_s):
    """The chance that a scan of SCAN_S falls between two events spaced by the interval and a
    delay uniform in [0, 10 ms]: E[max(0, S - scan)] / E[S]."""
    a, b = intervalle_s, intervalle_s + 0.010
    if SCAN_S >= b:
        return 0.0
    bas = max(a, SCAN_S)
    reste = ((b - SCAN_S) ** 2 - (bas - SCAN_S) ** 2) / 2 / (b - a)
    return reste / ((a + b) / 2)


def secondes(texte):
    return float(texte[:-2]) / 1000 if texte.endswith("ms") else float(texte[:-1])


print(f"Missed scans: {GRAINES} seeds an interval, --tentatives 1 (status 3: a second attempt needed)")
print(f"| interval | second attempt needed | expected |")
print(f"|---|---|---|")
for intervalle in INTERVALLES:
    resultats = courses(["--intervalle-annonce", intervalle, "--tentatives", "1"], GRAINES)
    manques = sum(1 for s, _, _ in resultats if s == 3)
    print(f"| {intervalle} | {100 * manques / GRAINES:.1f} % | {100 * manque_attendu(secondes(intervalle)):.1f} % |")

print()
# Five minutes hold two attempts that find nobody (about 134 s each) and a third that reads (7 s):
# a run the bound stops has taken a neighbour for the peer, at once or after a missed scan.
print(f"Neighbours: {GRAINES} seeds, the peer every 100 ms, --duree 5min (the unit's bound)")
print("| neighbours | reading | stopped by the bound (a neighbour taken for the peer) | of which after a missed scan |")
print("|---|---|---|---|")
for nombre in VOISINS:
    resultats = courses(["--voisins", str(nombre), "--intervalle-annonce", "100ms", "--duree", "5min"], GRAINES)
    lus = sum(1 for s, _, _ in resultats if s == 0)
    bornes = sum(1 for s, _, _ in resultats if s == 4)
    apres_manque = sum(1 for s, n, _ in resultats if s == 4 and n > 0)
    print(f"| {nombre} | {100 * lus / GRAINES:.1f} % | {100 * bornes / GRAINES:.1f} % | {100 * apres_manque / GRAINES:.1f} % |")

print()
# Every peer read: status 0 and one result line a peer. Without a configuration the central reads
# the first advertiser it hears, and one board stands in range; with one, the central reads the
# listed boards, each heard among the neighbours.
PAIRS = [f"001EC0A1B2{0xC3 + i:02X}" for i in range(8)]  # the boards' own addresses, as the simulation counts them
LISTES = (1, 2, 8)
print(f"Every peer read: {GRAINES} seeds, the peers every 100 ms, --duree 10min (the unit's bound)")
print("| neighbours | not configured, 1 board | " + " | ".join(f"configured, {n} peer{'s' if n > 1 else ''}" for n in LISTES) + " |")
print("|---|---|" + "---|" * len(LISTES))
with tempfile.TemporaryDirectory() as dossier:
    fichiers = []
    for nombre in LISTES:
        chemin = os.path.join(dossier, f"centrale{nombre}.conf")
        with open(chemin, "w", encoding="utf-8") as f:
            f.writelines(f"pair = {adresse}\n" for adresse in PAIRS[:nombre])
        fichiers.append((nombre, chemin))
    for voisins in [0] + VOISINS:
        air = ["--voisins", str(voisins), "--intervalle-annonce", "100ms", "--duree", "10min"]
        cases = [courses(air, GRAINES)]
        cases += [courses(air + ["--config", chemin, "--peripheriques", str(n)], GRAINES) for n, chemin in fichiers]
        pairs = [1] + list(LISTES)
        parts = [100 * sum(1 for s, _, lignes in r if s == 0 and lignes == p) / GRAINES for r, p in zip(cases, pairs)]
        print(f"| {voisins} | " + " | ".join(f"{x:.1f} %" for x in parts) + " |")
