"""The picture's peak RSS over 3 years of quarter-hour runs (105 120), fed run by run from
journalctl (bench/graphique_memoire), on one core; its goal is 32 MB. Called by mesurer.py.
Not timed: quento-releves' own figures (bench/mesurer_releves.py) time the runs."""
import os
import re
import subprocess

JOURNAL_REMOTE = "/lib/systemd/systemd-journal-remote"
OBJECTIF_KIO = 32 * 1000 * 1000 // 1024


def journal_3ans(build):
    """The 3 years' journal file, made once by systemd-journal-remote from the generator's text."""
    fichier = build / "bench-releves" / "3ans.journal"
    if not fichier.exists():
        fichier.parent.mkdir(parents=True, exist_ok=True)
        partiel = fichier.with_suffix(".partiel.journal")
        partiel.unlink(missing_ok=True)
        generateur = subprocess.Popen([str(build / "banc" / "quento-journal-essai"), "3ans"], stdout=subprocess.PIPE)
        subprocess.run([JOURNAL_REMOTE, "-o", str(partiel), "-"], stdin=generateur.stdout, check=True,
                       capture_output=True)
        if generateur.wait() != 0:
            raise SystemExit("quento-journal-essai 3ans failed")
        partiel.rename(fichier)
    return fichier


def figures(build, ligne):
    fichier = journal_3ans(build)
    ancien = os.environ.get("TZ")
    os.environ["TZ"] = "Europe/Paris"
    try:
        sortie = subprocess.run(["/usr/bin/taskset", "-c", "0", str(build / "bench" / "graphique_memoire"),
                                 str(fichier)], stdout=subprocess.DEVNULL, stderr=subprocess.PIPE, check=True)
        rss = int(re.search(r"rss_kio=([0-9]+)", sortie.stderr.decode()).group(1))
    finally:
        if ancien is None:
            del os.environ["TZ"]
        else:
            os.environ["TZ"] = ancien
    ligne("quento-releves' picture, 3 years (105 120 runs): peak RSS, 1 core", f"{rss / 1024:.1f} MiB",
          f"its own (journalctl's mapping of the file apart), fed run by run from journalctl "
          f"(bench/graphique_memoire); goal 32 MB: "
          f"{'met' if rss <= OBJECTIF_KIO else 'MISSED'}")
