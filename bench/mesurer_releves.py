"""quento-releves on a year (35 040) and on three years (105 120) of quarter-hour runs, side by
side with journalctl alone printing the same store as export text; all on one core. Peak memory
twice: the whole command (journalctl maps the file, so its pages count), and quento-releves
alone, fed the same export text by a stand-in journalctl that only copies it. Called by
mesurer.py."""
import os
import pathlib
import subprocess
import tempfile

JOURNAL_REMOTE = "/lib/systemd/systemd-journal-remote"
JOURNALCTL = "/usr/bin/journalctl"
FOIS = 5
RUNS = {"annee": 35040, "trois_ans": 3 * 35040}
# The fields quento-releves asks journalctl for (journal/lecture_journal.h, champs_utiles).
CHAMPS = "MESSAGE,_SYSTEMD_INVOCATION_ID,_SYSTEMD_UNIT,_BOOT_ID,_LINE_BREAK"


def journal(build, periode):
    """The period's journal file, made once by systemd-journal-remote from the generator's text."""
    fichier = build / "bench-releves" / f"{periode}.journal"
    if not fichier.exists():
        fichier.parent.mkdir(parents=True, exist_ok=True)
        partiel = fichier.with_suffix(".partiel.journal")
        partiel.unlink(missing_ok=True)
        generateur = build / "banc" / "quento-journal-essai"
        texte = subprocess.run([str(generateur), periode], check=True, capture_output=True).stdout
        subprocess.run([JOURNAL_REMOTE, "-o", str(partiel), "-"], input=texte, check=True, capture_output=True)
        partiel.rename(fichier)
    return fichier


def journalctl_copiste(dossier, fichier):
    """A journalctl that prints the store's export text from a file: its own memory is nothing."""
    texte = pathlib.Path(dossier) / "export"
    with open(texte, "wb") as sortie:
        subprocess.run([JOURNALCTL, f"--file={fichier}", "--no-pager", "--output=export",
                        f"--output-fields={CHAMPS}"], stdout=sortie, check=True)
    script = pathlib.Path(dossier) / "journalctl"
    script.write_text(f'#!/bin/sh\ncase "$*" in *--header*) exec {JOURNALCTL} "$@";; esac\n'
                      f'exec cat {texte}\n')
    script.chmod(0o755)


def figures(build, cote_a_cote, ligne, rss_max):
    releves = str(build / "releves" / "quento-releves")
    un_coeur = ["/usr/bin/taskset", "-c", "0"]
    ancien = os.environ.get("TZ")
    os.environ["TZ"] = "Europe/Paris"  # local time with both changes of the year
    try:
        annee = journal(build, "annee")
        image = str(annee.with_suffix(".svg"))
        (seul, cpu_seul), (tableau, cpu_tableau), (csv, _) = cote_a_cote([
            un_coeur + [JOURNALCTL, f"--file={annee}", "--output=export", "--no-pager"],
            un_coeur + [releves, "--fichier", str(annee), "--svg", image],
            un_coeur + [releves, "--fichier", str(annee), "--csv"],
        ], FOIS)
        ligne("quento-releves, a year (35 040 runs): table and picture, 1 core", f"{tableau:.3f} s",
              f"CPU {cpu_tableau:.3f} s; journalctl alone printing the store as export text: {seul:.3f} s "
              f"(CPU {cpu_seul:.3f} s), so {tableau / seul:.2f} × (fastest of {FOIS}, in turn)")
        ligne("quento-releves, a year: CSV, 1 core", f"{csv:.3f} s", f"{csv / seul:.2f} × journalctl alone")
        taille = annee.stat().st_size
        ligne("journal file of a year of runs", f"{taille / (1 << 20):.1f} MiB",
              f"{taille / 35040:.0f} bytes a run, as systemd-journal-remote writes the fields journald adds")

        trois = journal(build, "trois_ans")
        sorties = {"table": [], "CSV": ["--csv"], "JSON": ["--json"], "--verifier": ["--verifier", "1h"]}
        mesures = cote_a_cote(
            [un_coeur + [JOURNALCTL, f"--file={trois}", "--output=export", "--no-pager"]] +
            [un_coeur + [releves, "--fichier", str(trois)] + options for options in sorties.values()], FOIS)
        seul, _ = mesures[0]
        ligne("journalctl alone, 3 years (105 120 runs): export text, 1 core", f"{seul:.3f} s",
              f"journal file {trois.stat().st_size / (1 << 20):.1f} MiB")
        with tempfile.TemporaryDirectory() as dossier:
            journalctl_copiste(dossier, trois)
            chemin = os.environ["PATH"]
            for (nom, options), (mur, cpu) in zip(sorties.items(), mesures[1:]):
                commande = [releves, "--fichier", str(trois)] + options
                tout = rss_max(commande)
                os.environ["PATH"] = f"{dossier}:{chemin}"
                try:
                    propre = rss_max(commande)
                finally:
                    os.environ["PATH"] = chemin
                ligne(f"quento-releves, 3 years: {nom}, 1 core", f"{mur:.3f} s",
                      f"{mur / seul:.2f} × journalctl alone (CPU {cpu:.3f} s); peak RSS {propre / 1024:.1f} MiB "
                      f"of its own, {tout / 1024:.1f} MiB with journalctl's mapped file")
    finally:
        if ancien is None:
            del os.environ["TZ"]
        else:
            os.environ["TZ"] = ancien
