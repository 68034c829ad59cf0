"""quento-releves on a year of quarter-hour runs (35 040), side by side with journalctl alone
printing the same store as export text; both on one core. Called by mesurer.py."""
import os
import pathlib
import subprocess

JOURNAL_REMOTE = "/lib/systemd/systemd-journal-remote"
FOIS = 5


def journal_annee(build):
    """The year's journal file, made once by systemd-journal-remote from the generator's text."""
    fichier = build / "bench-releves" / "annee.journal"
    if not fichier.exists():
        fichier.parent.mkdir(parents=True, exist_ok=True)
        partiel = fichier.with_suffix(".partiel.journal")
        partiel.unlink(missing_ok=True)
        generateur = build / "banc" / "quento-journal-essai"
        texte = subprocess.run([str(generateur), "annee"],
                               check=True, capture_output=True).stdout
        subprocess.run([JOURNAL_REMOTE, "-o", str(partiel), "-"], input=texte, check=True, capture_output=True)
        partiel.rename(fichier)
    return fichier


def figures(build, cote_a_cote, ligne):
    fichier = journal_annee(build)
    releves = str(build / "releves" / "quento-releves")
    image = str(fichier.with_suffix(".svg"))
    un_coeur = ["/usr/bin/taskset", "-c", "0"]
    ancien = os.environ.get("TZ")
    os.environ["TZ"] = "Europe/Paris"  # local time with both changes of the year
    try:
        (seul, cpu_seul), (tableau, cpu_tableau), (csv, _) = cote_a_cote([
            un_coeur + ["/usr/bin/journalctl", f"--file={fichier}", "--output=export", "--no-pager"],
            un_coeur + [releves, "--fichier", str(fichier), "--svg", image],
            un_coeur + [releves, "--fichier", str(fichier), "--csv"],
        ], FOIS)
    finally:
        if ancien is None:
            del os.environ["TZ"]
        else:
            os.environ["TZ"] = ancien
    taille = fichier.stat().st_size
    ligne("quento-releves, a year (35 040 runs): table and picture, 1 core", f"{tableau:.3f} s",
          f"CPU {cpu_tableau:.3f} s; journalctl alone printing the store as export text: {seul:.3f} s "
          f"(CPU {cpu_seul:.3f} s), so {tableau / seul:.2f} × (fastest of {FOIS}, in turn)")
    ligne("quento-releves, a year: CSV, 1 core", f"{csv:.3f} s", f"{csv / seul:.2f} × journalctl alone")
    ligne("journal file of a year of runs", f"{taille / (1 << 20):.1f} MiB",
          f"{taille / 35040:.0f} bytes a run, as systemd-journal-remote writes the fields journald adds")
