"""quento-releves' pictures read by headless Chromium, for .ci/vues.d/releves: each span's labels,
its peers' series and failed runs in the PNG, no label over another nor past the frame.

    python3 .ci/vues.d/releves.py DOSSIER

DOSSIER holds NAME.svg of each span that docs/regenerer_releves draws. Status 1 on any failure."""
import concurrent.futures, os, re, sys
import xml.etree.ElementTree as ET
from chromium_svg import boites_rendues, capture_png, etiquettes_qui_se_coupent, pixels_png

dossier = sys.argv[1]
SVG = '{http://www.w3.org/2000/svg}'
PAIRS = ['001EC0A1B2C3', '001EC0D4E5F6']
ECHEC = (0xc0, 0x39, 0x2b)
GAUCHE, DROITE, AXE_TEMPS = 90, 1180, 575  # the frame, and where the time axis' labels begin
# What each span's time axis must name, and what its title and its strip say.
ETIQUETTES = {
    'heures': ['9 h 30', '10 h', '10 h 40', '01/01'],
    'jour': ['6 h', '12 h', '18 h', '01/01'],
    'semaine': ['03/01', '07/01'],
    'mois': ['02/01', '30/01', '≤ 50 % / 2 h'],
    'annee': ['janv. 2026', 'juil. 2026', 'déc. 2026', '≤ 5 % / jour'],
    '18mois': ['mars 2026', 'janv. 2027', 'mai 2027'],
    '3ans': ['avr. 2026', 'janv. 2027', 'oct. 2028'],
    'vide': ['Quento : aucun relevé du jeudi 1er janvier 2026 à 0 h au jeudi 8 janvier 2026 à 0 h', '03/01'],
}
SANS_ECHEC = {'heures', 'vide'}

def proches(rangs, canaux, couleur, tolerance=24):
    return sum(1 for r in rangs for x in range(0, len(r), canaux)
               if all(abs(r[x + k] - couleur[k]) <= tolerance for k in range(3)))

def verifier(nom):
    svg = os.path.join(dossier, nom + '.svg')
    png = os.path.join(dossier, nom + '.png')
    texte = open(svg, encoding='utf-8').read()
    erreurs = []
    if '<script' in texte or 'href' in texte:
        erreurs.append('script or link in the picture')
    if '1970' in texte:
        erreurs.append('1970 in the picture')
    racine = ET.fromstring(texte)
    largeur, hauteur = int(racine.get('width')), int(racine.get('height'))
    if largeur != 1200:
        erreurs.append(f'{largeur} pixels wide')
    textes = [''.join(t.itertext()) for t in racine.iter(SVG + 'text')]
    for attendu in ([] if nom == 'vide' else PAIRS) + ETIQUETTES[nom]:
        if attendu not in textes:
            erreurs.append(f'no label {attendu!r}')
    # Each peer's colour, that of its legend's square.
    couleurs = {}
    for adresse in ([] if nom == 'vide' else PAIRS):
        m = re.search(r'fill="#([0-9a-f]{6})"/>\n<text[^>]*>' + adresse + '</text>', texte)
        if m:
            couleurs[adresse] = tuple(bytes.fromhex(m.group(1)))
        else:
            erreurs.append(f'no legend for {adresse}')
    capture_png(svg, png, largeur, hauteur)
    l, h, canaux, rangs = pixels_png(png)
    if (l, h) != (largeur, hauteur):
        erreurs.append(f'the PNG is {l}x{h}, the picture {largeur}x{hauteur}')
    comptes = {adresse: proches(rangs, canaux, couleur) for adresse, couleur in couleurs.items()}
    for adresse, compte in comptes.items():
        if compte < 300:
            erreurs.append(f'the series of {adresse} hardly shows ({compte} pixels)')
    echecs = proches(rangs, canaux, ECHEC)
    if nom not in SANS_ECHEC and echecs < 10 + 100:  # the legend's square is 144 of them
        erreurs.append(f'the failed runs do not show ({echecs} pixels)')
    # Laid out as Chromium does: no label over another, none past the picture, none of the time
    # axis past the frame.
    boites = [b for b in boites_rendues(svg) if b['balise'] == 'text' and b['l'] > 0]
    fautes = etiquettes_qui_se_coupent(boites)
    for b in boites:
        if b['x'] < 0 or b['y'] < 0 or b['x'] + b['l'] > largeur or b['y'] + b['h'] > hauteur:
            fautes.append(f'"{b["texte"]}" past the picture')
        elif b['y'] >= AXE_TEMPS and (b['x'] < GAUCHE - 0.5 or b['x'] + b['l'] > DROITE + 0.5):
            fautes.append(f'"{b["texte"]}" past the frame at x {b["x"]:.0f}')
    erreurs += fautes[:20]
    if erreurs:
        return False, f'{nom}: ' + '; '.join(erreurs)
    return True, f'{nom}: {l}x{h} rendered, series {comptes}, failed runs {echecs} pixels, {len(boites)} labels apart'

with concurrent.futures.ThreadPoolExecutor(max_workers=4) as executeur:
    resultats = list(executeur.map(verifier, list(ETIQUETTES)))
for bon, texte in resultats:
    print(texte)
sys.exit(0 if all(bon for bon, _ in resultats) else 1)
