"""Pictures read by headless Chromium, for the checks of .ci/vues and .ci/vues.d/releves: a
picture rendered to a PNG and its pixels read back, every label's box as Chromium lays it out,
and the check that no label lies over another."""
import html, json, os, re, struct, subprocess, tempfile, zlib

OPTIONS = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
           '--disable-component-update', '--disable-sync']

def capture_png(svg, png, largeur, hauteur):
    """The picture rendered by Chromium to a PNG of the given size."""
    with tempfile.TemporaryDirectory() as profil:
        subprocess.run(['chromium', *OPTIONS, f'--user-data-dir={profil}', '--hide-scrollbars',
                        *os.environ.get('VUES_BAC_A_SABLE', '').split(), f'--screenshot={png}',
                        f'--window-size={largeur},{hauteur}', 'file://' + os.path.abspath(svg)],
                       check=True, capture_output=True, timeout=120)

def pixels_png(chemin):
    """Width, height and the RGB(A) rows of a PNG as Chromium writes it (8-bit, no interlace)."""
    donnees = open(chemin, 'rb').read()
    assert donnees[:8] == b'\x89PNG\r\n\x1a\n'
    i, idat, largeur = 8, b'', 0
    while i < len(donnees):
        longueur, genre = struct.unpack('>I4s', donnees[i:i + 8])
        corps = donnees[i + 8:i + 8 + longueur]
        if genre == b'IHDR':
            largeur, hauteur, profondeur, couleur = struct.unpack('>IIBB', corps[:10])
            assert profondeur == 8 and couleur in (2, 6), (profondeur, couleur)
            canaux = 3 if couleur == 2 else 4
        elif genre == b'IDAT':
            idat += corps
        i += 12 + longueur
    brut, ligne_octets, rangs, precedent = zlib.decompress(idat), largeur * canaux, [], bytearray(largeur * canaux)
    for r in range(hauteur):
        filtre, rang = brut[r * (ligne_octets + 1)], bytearray(brut[r * (ligne_octets + 1) + 1:(r + 1) * (ligne_octets + 1)])
        for x in range(ligne_octets):
            a = rang[x - canaux] if x >= canaux else 0
            b = precedent[x]
            c = precedent[x - canaux] if x >= canaux else 0
            if filtre == 1: rang[x] = (rang[x] + a) & 255
            elif filtre == 2: rang[x] = (rang[x] + b) & 255
            elif filtre == 3: rang[x] = (rang[x] + (a + b) // 2) & 255
            elif filtre == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                rang[x] = (rang[x] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
        rangs.append(bytes(rang))
        precedent = rang
    return largeur, hauteur, canaux, rangs

PAGE_BOITES = """<!DOCTYPE html><html><head><meta charset="utf-8"></head><body style="margin:0">%s<script>
const boites = [];
for (const e of document.querySelectorAll('svg text, svg rect')) {
    const b = e.getBoundingClientRect();
    boites.push([e.tagName, e.getAttribute('class') || '', e.textContent, b.x, b.y, b.width, b.height]);
}
const p = document.createElement('pre');
p.id = 'boites';
p.textContent = JSON.stringify(boites);
document.body.appendChild(p);
</script></body></html>"""

def boites_rendues(svg):
    """Every text's and rectangle's box as Chromium lays the picture out: the picture inline in a
    page whose script writes them into the page, read back from --dump-dom."""
    texte = re.sub(r'^<\?xml[^>]*>\s*', '', open(svg, encoding='utf-8').read())
    with tempfile.TemporaryDirectory() as d:
        page = os.path.join(d, 'boites.html')
        open(page, 'w', encoding='utf-8').write(PAGE_BOITES % texte)
        dom = subprocess.run(['chromium', *OPTIONS, f'--user-data-dir={d}/profil',
                              *os.environ.get('VUES_BAC_A_SABLE', '').split(), '--dump-dom', 'file://' + page],
                             check=True, capture_output=True, text=True, timeout=120).stdout
    m = re.search(r'<pre id="boites">(.*?)</pre>', dom, re.S)
    if not m:
        raise SystemExit(f'{svg}: Chromium gave no boxes')
    return [dict(zip(('balise', 'classe', 'texte', 'x', 'y', 'l', 'h'), b)) for b in json.loads(html.unescape(m.group(1)))]

def se_coupent(a, b, marge=0.5):
    return (min(a['x'] + a['l'], b['x'] + b['l']) - max(a['x'], b['x']) > marge and
            min(a['y'] + a['h'], b['y'] + b['h']) - max(a['y'], b['y']) > marge)

def etiquettes_qui_se_coupent(textes):
    """Each pair of labels (boxes of boites_rendues) over one another, said."""
    return [f'"{a["texte"]}" over "{b["texte"]}"' for i, a in enumerate(textes) for b in textes[i + 1:]
            if se_coupent(a, b)]
