"""The simulation's views read by real readers, for .ci/vues: each scenario's capture decoded by
sigrok-cli against its trace, its picture rendered by headless Chromium and laid out by it.

    python3 .ci/vues.d/simulation.py DOSSIER SCENARIOS

DOSSIER holds NAME.trace, NAME.vcd, NAME.svg of each scenario; SCENARIOS is .ci/vues' table, one
"name|options|stretches" a line. Status 1 on any failure, each printed as it is found."""
import concurrent.futures, os, re, subprocess, sys, tempfile
import xml.etree.ElementTree as ET
from chromium_svg import boites_rendues, capture_png, etiquettes_qui_se_coupent, pixels_png, se_coupent

dossier, scenarios = sys.argv[1], sys.argv[2]
BAUDS = 115200
OCTET_US = round(10 * 1e6 / BAUDS)        # the emulator's byte on the line: 87 us
TICS_PAR_S = 10_000_000                   # the capture's 100 ns ticks
AVANCE = 10_000                           # its 1 ms lead (its $timezero)
BIT = TICS_PAR_S / BAUDS                  # 86.8 ticks
echecs = []

def echec(texte):
    echecs.append(texte)
    print("ECHEC", texte)

def octets_litteraux(texte):
    """The bytes of a trace's quoted literal: \\r \\n \\t \\\\ \\" \\xHH escaped."""
    sortie, i = bytearray(), 0
    while i < len(texte):
        c = texte[i]
        if c == '\\':
            s = texte[i + 1]
            if s == 'x':
                sortie.append(int(texte[i + 2:i + 4], 16)); i += 4; continue
            sortie += {'r': b'\r', 'n': b'\n', 't': b'\t', '\\': b'\\', '"': b'"'}[s]
            i += 2
        else:
            sortie += c.encode(); i += 1
    return bytes(sortie)

LIGNE = re.compile(r'^\s*(\d+\.\d+) s  (\S+)\s+(envoi|module emet|console sortie|console erreur)\s+(.*)$')

def lire_trace(chemin):
    """Per (board, line): the bytes and the time each one starts, as the trace tells them."""
    lignes, consoles, libre = {}, [], {}
    for texte in open(chemin, encoding='utf-8'):
        m = LIGNE.match(texte.rstrip('\n'))
        if not m:
            continue
        t_us = round(float(m.group(1)) * 1e6)
        carte, genre, detail = m.group(2), m.group(3), m.group(4)
        if genre.startswith('console'):
            consoles.append((carte, genre, detail[1:detail.rindex('"')]))
            continue
        if genre == 'envoi':
            voie, detail = 'uart_tx', detail[detail.index('"'):]
        else:
            voie = 'uart_rx'
        octets = octets_litteraux(detail[1:-1])
        cle = (carte, voie)
        debut = max(libre.get(cle, 0), t_us)  # a write waits for the line to be free
        libre[cle] = debut + len(octets) * OCTET_US
        donnees = lignes.setdefault(cle, ([], []))
        for k, o in enumerate(octets):
            donnees[0].append(o)
            donnees[1].append(debut + k * OCTET_US)
    return lignes, consoles

def sigrok(vcd, signal, options_vcd):
    sortie = subprocess.run(
        ['sigrok-cli', '-l', '1', '-i', vcd, '-I', 'vcd' + options_vcd, '-P', f'uart:rx={signal}:baudrate={BAUDS}',
         '-A', 'uart=rx-data', '--protocol-decoder-samplenum'],
        check=True, capture_output=True, text=True, timeout=120).stdout
    decodes = []
    for ligne in sortie.splitlines():
        m = re.match(r'^(\d+)-(\d+) uart-1: ([0-9A-F]{2})$', ligne)
        if not m:
            raise SystemExit(f'sigrok-cli: unexpected line {ligne!r}')
        decodes.append((int(m.group(1)), int(m.group(3), 16)))
    return decodes

def bits_start_stop(vcd, signal):
    """How many start bits and stop bits the UART decoder finds on the whole line."""
    sortie = subprocess.run(
        ['sigrok-cli', '-l', '1', '-i', vcd, '-I', 'vcd:compress=2000', '-P', f'uart:rx={signal}:baudrate={BAUDS}', '-A', 'uart'],
        check=True, capture_output=True, text=True, timeout=120).stdout
    return sortie.count('uart-1: Start bit'), sortie.count('uart-1: Stop bit')

def fenetre(vcd, fin_s, chemin):
    """The capture up to a moment: the file cut at its first time stamp past it."""
    limite = AVANCE + round(fin_s * TICS_PAR_S)
    with open(vcd) as entree, open(chemin, 'w') as sortie:
        for ligne in entree:
            if ligne.startswith('#') and int(ligne[1:]) > limite:
                sortie.write(f'#{limite}\n')
                break
            sortie.write(ligne)

def verifier_capture(nom, etirements):
    vcd = os.path.join(dossier, nom + '.vcd')
    lignes, _ = lire_trace(os.path.join(dossier, nom + '.trace'))
    taille = os.path.getsize(vcd)
    if nom == 'sain' and taille > 300_000:
        echec(f'{nom}: the capture is {taille} bytes')
    cartes = sorted({c for c, _ in lignes} | ({'centrale'}))
    verifs = 0
    for carte in cartes:
        for voie in ('uart_tx', 'uart_rx'):
            attendus, debuts = lignes.get((carte, voie), ([], []))
            # The whole run, idle stretches shortened (a byte holds a level at most 9 bits).
            lus = [o for _, o in sigrok(vcd, f'{carte}.{voie}', ':compress=2000')]
            if lus != attendus:
                echec(f'{nom}: {carte}.{voie}: sigrok decodes {bytes(lus)[:80]!r}... ({len(lus)} bytes), '
                      f'the trace says {bytes(attendus)[:80]!r}... ({len(attendus)} bytes)')
            verifs += 1
            # The last byte's stop bit has its length: as many stop bits as start bits.
            if attendus:
                starts, stops = bits_start_stop(vcd, f'{carte}.{voie}')
                if starts != stops:
                    echec(f'{nom}: {carte}.{voie}: {starts} start bits, {stops} stop bits')
                verifs += 1
            # Stretches read sample by sample: sample n is the time stamp `skip` + n.
            for debut_s, fin_s in etirements:
                with tempfile.NamedTemporaryFile(suffix='.vcd', dir=dossier) as f:
                    fenetre(vcd, fin_s, f.name)
                    # From 50 us before the stretch: a byte starting right at it still has its falling edge.
                    skip = AVANCE // 2 + round(debut_s * TICS_PAR_S)
                    lus = sigrok(f.name, f'{carte}.{voie}', f':skip={skip}')
                # What starts whole inside the stretch, the last byte well before its end.
                attendu = [(t, o) for t, o in zip(debuts, attendus)
                           if debut_s * 1e6 <= t and t + OCTET_US < fin_s * 1e6]
                mesure = [(((skip + n - BIT) - AVANCE) / 10, o) for n, o in lus]  # start bit = one bit before the data
                if [o for _, o in mesure] != [o for _, o in attendu]:
                    echec(f'{nom}: {carte}.{voie} {debut_s}-{fin_s} s: {len(mesure)} bytes decoded, {len(attendu)} expected')
                    continue
                for (t_lu, o), (t_trace, _) in zip(mesure, attendu):
                    if abs(t_lu - t_trace) > 1e6 / BAUDS:
                        echec(f'{nom}: {carte}.{voie}: byte 0x{o:02X} at {t_lu:.1f} us, the trace says {t_trace} us')
                        break
                verifs += 1
    return f'{nom}: capture {taille} bytes, {verifs} readings by sigrok-cli agree with the trace'

def verifier_image(nom):
    svg = os.path.join(dossier, nom + '.svg')
    png = os.path.join(dossier, nom + '.png')
    racine = ET.parse(svg).getroot()
    largeur, hauteur = int(racine.get('width')), int(racine.get('height'))
    capture_png(svg, png, largeur, hauteur)
    l, h, canaux, rangs = pixels_png(png)
    if (l, h) != (largeur, hauteur):
        echec(f'{nom}: the PNG is {l}x{h}, the picture {largeur}x{hauteur}')
    # Rendered, not blank: the central lane's background fills a good part of it.
    fond = bytes([0xee, 0xf4, 0xfb])
    compte = sum(r[x:x + 3] == fond for r in rangs[::7] for x in range(0, len(r), canaux * 7))
    echantillons = len(rangs[::7]) * len(range(0, l * canaux, canaux * 7))
    if compte < echantillons // 20:
        echec(f'{nom}: the PNG does not show the lanes ({compte} of {echantillons} samples)')
    # The picture's text holds each line the central program printed, the result line included.
    textes = [''.join(t.itertext()) for t in racine.iter('{http://www.w3.org/2000/svg}text')]
    _, consoles = lire_trace(os.path.join(dossier, nom + '.trace'))
    centrales = [d for carte, _, d in consoles if carte == 'centrale']
    for d in centrales:
        if d not in textes:
            echec(f'{nom}: the picture lacks the console line {d!r}')
    if sum(t == 'Problèmes de connexion' for t in textes) != centrales.count('Problèmes de connexion'):
        echec(f'{nom}: not every "Problèmes de connexion" is in the picture')
    return f'{nom}: picture {largeur}x{hauteur}, rendered, {len(centrales)} console line(s) of the central in it'

def verifier_geometrie(nom):
    """No label over another, none across a module's axis (its state bar, or the dashed axis of
    an absent module), none half in a band (the result line, a connection problem): a band's own
    labels lie inside it. And every arrow has its label."""
    svg = os.path.join(dossier, nom + '.svg')
    boites = boites_rendues(svg)
    textes = [b for b in boites if b['balise'] == 'text' and b['l'] > 0]
    axes = [b for b in boites if b['classe'] in ('etat', 'axe_module')]
    bandes = [b for b in boites if b['classe'] == 'bande']
    fautes = etiquettes_qui_se_coupent(textes)
    for a in textes:
        fautes += [f'"{a["texte"]}" across the module axis at x {b["x"]:.0f}' for b in axes if se_coupent(a, b)]
        fautes += [f'"{a["texte"]}" half in the band at y {b["y"]:.0f}' for b in bandes
                   if se_coupent(a, b) and not (a['y'] >= b['y'] - 1 and a['y'] + a['h'] <= b['y'] + b['h'] + 1)]
    espace = '{http://www.w3.org/2000/svg}'
    for groupe in ET.parse(svg).getroot().iter(espace + 'g'):
        if any(l.get('marker-end') for l in groupe.iter(espace + 'line')):
            if not ''.join(''.join(t.itertext()) for t in groupe.iter(espace + 'text')).strip():
                fautes.append('an arrow without a label: ' + ''.join(groupe.find(espace + 'title').itertext()))
    for faute in fautes[:20]:
        echec(f'{nom}: picture: {faute}')
    return f'{nom}: picture laid out, {len(textes)} labels, {len(fautes)} overlapping'

travaux = []
with concurrent.futures.ThreadPoolExecutor(max_workers=os.cpu_count() or 2) as executeur:
    for ligne in scenarios.strip().splitlines():
        nom, _, etirements = ligne.split('|')
        etirements = [tuple(float(x) for x in e.split('-')) for e in etirements.split(',') if e]
        travaux.append(executeur.submit(verifier_capture, nom, etirements))
        travaux.append(executeur.submit(verifier_image, nom))
        travaux.append(executeur.submit(verifier_geometrie, nom))
    for travail in travaux:
        print(travail.result())
mauvais = {e.split(':')[0] + (' geometry' if ': picture: ' in e else ' image' if 'picture' in e or 'PNG' in e else ' capture')
           for e in echecs}
print(f'views: {len(travaux) - len(mauvais)} passed, {len(mauvais)} failed')
sys.exit(1 if echecs else 0)
