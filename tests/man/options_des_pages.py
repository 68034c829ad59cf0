#!/usr/bin/env python3
"""Each program's options, as its --aide lists them and as its manual page does: every option in
one is in the other. Usage: options_des_pages.py PAGE PROGRAMME [EMULATEUR...]"""
import re
import subprocess
import sys

OPTION = re.compile(r"(?<![\w-])--[a-z][a-z0-9-]*")


def options_de_l_aide(commande):
    aide = subprocess.run(commande + ["--aide"], capture_output=True, text=True, timeout=60)
    if aide.returncode != 0:
        sys.exit(f"{' '.join(commande)} --aide : statut {aide.returncode}\n{aide.stderr}")
    options = set()
    for ligne in aide.stdout.splitlines():
        # An option's line: indented, the option first; its description may name others.
        if re.match(r"^ {1,8}-", ligne):
            tete = re.split(r"\s{2,}", ligne.strip(), maxsplit=1)[0]
            options.update(OPTION.findall(tete))
    return options


def options_de_la_page(chemin):
    options = set()
    dans_options = False
    etiquette = False
    with open(chemin, encoding="utf-8") as page:
        for ligne in page:
            ligne = ligne.rstrip("\n")
            if ligne.startswith(".SH"):
                dans_options = "OPTIONS" in ligne
                continue
            if not dans_options:
                continue
            if ligne.startswith((".TP", ".TQ")):
                # .TQ: one more tag for the same paragraph (an alias, a sibling option).
                etiquette = True
                continue
            if etiquette:
                # The tag line of a .TP: the option and its argument, its aliases after a comma.
                options.update(OPTION.findall(ligne.replace("\\-", "-")))
                etiquette = False
    return options


def main():
    # The program, run through the emulator of a cross build when one is given.
    page, commande = sys.argv[1], sys.argv[3:] + [sys.argv[2]]
    aide, man = options_de_l_aide(commande), options_de_la_page(page)
    fautes = []
    if aide - man:
        fautes.append(f"dans --aide, pas dans {page} : {' '.join(sorted(aide - man))}")
    if man - aide:
        fautes.append(f"dans {page}, pas dans --aide : {' '.join(sorted(man - aide))}")
    if not aide:
        fautes.append("--aide ne liste aucune option")
    if fautes:
        sys.exit("\n".join(fautes))
    print(f"{len(aide)} options, les mêmes dans --aide et dans {page}")


if __name__ == "__main__":
    main()
