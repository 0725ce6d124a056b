#!/usr/bin/env python3
# The local server's resident memory under a stream of random and hostile requests on loopback:
# documents opened (typeset manuals of up to 6 MB, small files, bodies that are no PDF), faces
# planned with good and bad options, whole outputs made, documents released, one request at a time,
# for 120 s; the server's resident memory is printed at 30, 60 and 120 s.
#
#   python3 bench/serve_requests.py build/host/plicora
import json, random, re, subprocess, sys, time, urllib.request, urllib.error
docs = ["/usr/share/doc/texlive-doc/latex/base/source2e.pdf", "/usr/share/doc/texlive-doc/latex/memoir/memman.pdf",
        "/usr/share/doc/texlive-doc/latex/hyperref/hyperref.pdf", "/usr/share/doc/libtasn1-doc/libtasn1.pdf",
        "/usr/share/doc/shared-mime-info/shared-mime-info-spec.pdf"]
bodies = [open(d, "rb").read() for d in docs if __import__("os").path.exists(d)] + [b"not a pdf", b"%PDF-1.7\n" + b"x" * 5000]
srv = subprocess.Popen([sys.argv[1], "--serve", "--port", "0"], stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
line = srv.stdout.readline().decode(); base = re.search(r"http://127\.0\.0\.1:\d+", line).group(0)
def post(path, body=b"", ctype="application/pdf"):
    req = urllib.request.Request(base + path, data=body, method="POST", headers={"Content-Type": ctype})
    try:
        with urllib.request.urlopen(req, timeout=60) as r: return r.status, r.read()
    except urllib.error.HTTPError as e: return e.code, e.read()
def rss():
    for l in open(f"/proc/{srv.pid}/status"):
        if l.startswith("VmRSS"): return int(l.split()[1]) // 1024
handles = []; start = time.time(); marks = [30, 60, 120]; counts = {}
layouts = [("booklet", {"paper": "letter", "creepPt": 1}), ("nup", {"paper": "a4", "cols": 2, "rows": 2}),
           ("cutstack", {"paper": "letter", "cols": 2, "rows": 2, "doubleSided": True, "cutMarks": True, "marginPt": 18}),
           ("mini", {"paper": "letter"}), ("nup", {"cols": 0}), ("booklet", {"paper": "x"}), ("numbers", {})]
end = marks[-1]
while time.time() - start < end:
    r = random.random()
    if r < 0.15 or not handles:
        st, b = post("/api/open", random.choice(bodies))
        if st == 200: handles.append(json.loads(b)["handle"])
        kind = "open"
    elif r < 0.85:
        lay, opt = random.choice(layouts)
        steps = [{"layout": lay, "options": opt}]
        if random.random() < 0.2: steps.insert(0, {"layout": "numbers", "options": {}})
        body = json.dumps({"steps": steps, "sheets": [random.randint(-3, 50)]} if random.random() < 0.9 else {"steps": "bad"}).encode()
        st, _ = post("/api/plan?handle=" + random.choice(handles), body, "application/json"); kind = "plan"
    elif r < 0.93:
        lay, opt = random.choice(layouts)
        st, _ = post("/api/impose?handle=" + random.choice(handles) + "&layout=" + lay + "&options=" + urllib.request.quote(json.dumps(opt))); kind = "impose"
    else:
        h = random.choice(handles); post("/api/release?handle=" + h); handles.remove(h); kind = "release"
    counts[kind] = counts.get(kind, 0) + 1
    if kind != "release" and st not in (200, 410, 422):
        sys.exit(f"{kind} answered {st}")
    t = time.time() - start
    if marks and t >= marks[0]:
        print(f"{marks.pop(0)} s: RSS {rss()} MiB, requests {counts}", flush=True)
print(f"end: RSS {rss()} MiB"); srv.terminate()
