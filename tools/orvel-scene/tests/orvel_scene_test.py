#!/usr/bin/env python3
"""End-to-end tests of orvel-scene, run as a subprocess the way a user runs it.

    orvel_scene_test.py GROUP --tool FILE [--emulator WORDS] --two-exports FILE --twinflip FILE
                        [--module FILE]... [--expected FILE [--update]]

GROUP is sample_values (printed values against values worked out by hand),
bad_input (every kind of bad input: its message and exit code 2, nothing
run), svg (the drawing is XML with one box per node and view, labels and
ticks), names (copies named by steps, names that would clash), save (saved
scenes read back and continue), output (failed writes, warnings, help, the
JSON records), scale (scenes of 10^5 nodes, flat and as one chain) or
native_text (the text of the sample run with --trace is the --expected file,
which the native Linux build printed, but for the module paths; --update
writes the file from this build's run instead). Each
--module is handed to every run of the tool, so that the same checks can be
made of other builds of the modules (the shipped .rdx files, say).
"""

import argparse
import difflib
import json
import os
import re
import shlex
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ET

IDENTITY = [1, 0, 0, 0, 1, 0, 0, 0, 1]


class Checks:
    def __init__(self):
        self.failures = []

    def equal(self, what, actual, expected):
        if actual != expected:
            self.failures.append(f"{what}:\n    expected {expected!r}\n    actual   {actual!r}")

    def true(self, what, condition):
        if not condition:
            self.failures.append(what)


class Tool:
    def __init__(self, options):
        self.command = shlex.split(options.emulator) + [options.tool]
        for module in options.module:
            self.command += ["--module", module]

    def run(self, *arguments, cwd=None):
        done = subprocess.run(self.command + list(arguments), cwd=cwd, capture_output=True, text=True, timeout=300)
        return done.returncode, done.stdout, done.stderr

    def json(self, checks, *arguments):
        code, out, err = self.run("--json", *arguments)
        checks.equal(f"exit code of {' '.join(arguments) or 'the sample'}", code, 0)
        if code != 0:
            raise SystemExit(f"orvel-scene failed:\n{err}")
        return json.loads(out)


def changes_of(step):
    return [(c["node"], c["field"], c["before"], c["after"]) for c in step["changes"]]


def sample_values(tool, options, checks):
    steps = tool.json(checks)["steps"]
    checks.equal("steps of the sample", [s["step"] for s in steps],
                 ["pinmark HMEM lamp", "pinmark HLPA table", "twinflip SXAY keep=0 arm", "twinflip - lamp"])
    checks.equal("results", [s["result"] for s in steps], [1, 1, 1, 1])

    # Memorize on the lamp: q = pivot * axis scale = (0.5, 0, 0.375); the
    # turned matrix gives (0, 0.5, 0.375); times s = 2, plus t = (-4, 3, 0).
    memorize = steps[0]
    checks.equal("step 1 recorded point", memorize["recordedPoint"]["point"], [-4, 4, 0.75])
    checks.equal("step 1 changes", changes_of(memorize), [])

    # Place on the table, placed by the identity: its list combines the table's
    # box (-2,-1,0)..(2,1,1) with the chair's, framed at x 3.5:
    # (3,-0.5,0)..(4,0.5,1.5). c = (1, 0, 0.75); pivot = R; t = R - c.
    place = steps[1]
    checks.equal("step 2 settings", (place["startedWith"], place["ranWith"]), ({"option": "HMEM"}, {"option": "HLPA"}))
    checks.equal("step 2 recorded point", place["recordedPoint"], {"point": [-4, 4, 0.75], "node": "lamp", "step": 1})
    # The table's placement is its transform: one record, shown once.
    checks.equal("step 2 changes", changes_of(place),
                 [("table", "transform.t", [0, 0, 0], [-5, 4, 0]), ("table", "pivot", [0, 0, 1], [-4, 4, 0.75])])

    # Mirror the arm along Y, translation corrected: u = (0, 0.75, 0) from the
    # pivot, v = (0, -0.75, 0) under the mirrored matrix, t = (0, 0.75, 1) - (u - v).
    mirror = steps[2]
    checks.equal("step 3 settings", (mirror["startedWith"], mirror["ranWith"]),
                 ({"option": "SXAX", "keep": 1}, {"option": "SXAY", "keep": 0}))
    checks.equal("step 3 changes", changes_of(mirror), [
        ("robot", "children", ["arm", "head"], ["arm", "arm'", "head"]),
        ("arm'", "transform.m", IDENTITY, [1, 0, 0, 0, -1, 0, 0, 0, 1]),
        ("arm'", "transform.t", [0, 0.75, 1], [0, -0.75, 1]),
    ])
    checks.equal("step 3 determinant signs", [c.get("determinantSign") for c in mirror["changes"]],
                 [None, {"before": 1, "after": -1}, None])
    checks.equal("step 3 copy", mirror["copies"], [{"source": "arm", "parent": "robot", "tree": [
        {"node": "arm'", "depth": 0}, {"node": "hand'", "depth": 1}]}])

    # The lamp with the defaults step 3 left: row 1 of its turned matrix flips;
    # q = (0.5, 0, 0.375) gives u = (0, 1, 0.75) and v = (0, -1, 0.75).
    again = steps[3]
    checks.equal("step 4 started with step 3's settings", again["startedWith"], {"option": "SXAY", "keep": 0})
    checks.equal("step 4 changes", changes_of(again), [
        ("(top level)", "children", ["table", "chair", "lamp", "robot"], ["table", "chair", "lamp", "lamp'", "robot"]),
        ("lamp'", "transform.m", [0, -1, 0, 1, 0, 0, 0, 0, 1], [0, -1, 0, -1, 0, 0, 0, 0, 1]),
        ("lamp'", "transform.t", [-4, 3, 0], [-4, 1, 0]),
    ])

    # State that carries over: a place before anything is recorded changes
    # nothing but the default; keep=2 counts as set and is remembered as 1.
    steps = tool.json(checks, "pinmark HLPA chair", "pinmark HMEM lamp", "pinmark HLPA chair",
                      "twinflip SXAZ keep=2 lamp", "twinflip - arm")["steps"]
    checks.equal("place first: recorded point", steps[0]["recordedPoint"], None)
    checks.equal("place first: changes", changes_of(steps[0]), [])
    checks.equal("memorize after a place starts with HLPA", steps[1]["startedWith"], {"option": "HLPA"})
    # The chair lists nothing: its origin lands on R, its pivot is R - t.
    checks.equal("place on the chair", changes_of(steps[2]), [
        ("chair", "transform.t", [3.5, 0, 0], [-4, 4, 0.75]), ("chair", "pivot", [0, 0, 0], [-7.5, 4, 0.75])])
    checks.equal("keep=2 mirrors without correction", [c[1] for c in changes_of(steps[3])], ["children", "transform.m"])
    checks.equal("keep=2 is remembered as set", steps[4]["startedWith"], {"option": "SXAZ", "keep": 1})

    # The text: an aligned table, the recorded point, and the call log.
    code, text, _ = tool.run("--trace")
    checks.equal("exit code of --trace", code, 0)
    checks.true("the text shows the table of step 2 aligned:\n" + text,
                "  node   field        before     after\n"
                "  table  transform.t  (0, 0, 0)  (-5, 4, 0)\n"
                "         pivot        (0, 0, 1)  (-4, 4, 0.75)\n" in text)
    checks.true("the text shows the recorded point of step 1",
                "recorded point: (-4, 4, 0.75), lamp's pivot through its placement and axis scale" in text)
    checks.true("the text shows the determinant signs of the mirrored copy",
                any(line.startswith("  arm' (copy of arm)  transform.m") and line.endswith("+ -> -")
                    for line in text.splitlines()))
    checks.true("--trace shows the placement written", "table.SetPlacement(m=(1, 0, 0, 0, 1, 0, 0, 0, 1) t=(-5, 4, 0) s=1, 0)" in text)
    checks.true("--trace shows the duplicate", "arm.Duplicate(1) -> arm'" in text)
    checks.true("--trace shows the values read", "lamp.GetPivot() -> (0.5, 0, 0.75)" in text)
    # The chair's frame follows its transform, so the table's list sees it at x 3.5.
    checks.true("--trace shows the frame composed from the transforms",
                "chair.GetFrameTransform() -> m=(1, 0, 0, 0, 1, 0, 0, 0, 1) t=(3.5, 0, 0) s=1" in text)

    # A scene file's own steps run when the command line gives none.
    with tempfile.TemporaryDirectory() as folder:
        scene = {"nodes": {"a": {"transform": {"t": [10, 0, 0]}, "pivot": [1, 2, 3], "list": ["a"]},
                           "b": {"transform": {"s": 2}, "list": ["b"]}},
                 "steps": ["pinmark HMEM a", "pinmark HLPA b"]}
        with open(os.path.join(folder, "scene.json"), "w") as file:
            json.dump(scene, file)
        steps = tool.json(checks, os.path.join(folder, "scene.json"))["steps"]
        checks.equal("file steps: recorded point", steps[0]["recordedPoint"]["point"], [11, 2, 3])
        checks.equal("file steps: place on b", changes_of(steps[1]), [
            ("b", "transform.t", [0, 0, 0], [11, 2, 3]), ("b", "pivot", [0, 0, 0], [5.5, 1, 1.5])])

    # Records given apart stay apart: the place writes the placement only, and
    # the box of a list with a frame of its own sits where the frame says.
    with tempfile.TemporaryDirectory() as folder:
        scene = {"nodes": {"a": {"placement": {"t": [1, 0, 0]}, "list": ["a", "b"]},
                           "b": {"transform": {"t": [4, 0, 0]}, "frame": {"t": [-4, 0, 0]}},
                           "c": {"transform": {"t": [0, 0, 2]}, "children": ["d"]},
                           "d": {"transform": {"t": [0, 0, 1]}, "pivot": [1, 0, 0]}}}
        path = os.path.join(folder, "apart.json")
        with open(path, "w") as file:
            json.dump(scene, file)
        steps = tool.json(checks, path, "pinmark HMEM d", "pinmark HLPA a")["steps"]
        # d's placement is its transform, relative to c: (1, 0, 1).
        checks.equal("placement of a child is its transform", steps[0]["recordedPoint"]["point"], [1, 0, 1])
        # Boxes (-0.5..0.5) at a's frame (the origin; its transform is the
        # identity) and at b's own frame, x -4: centre (-2, 0, 0).
        checks.equal("a placement of its own is written alone", changes_of(steps[1]), [
            ("a", "placement.t", [1, 0, 0], [3, 0, 1]), ("a", "pivot", [0, 0, 0], [0, 0, 1])])


# (what, files in the working folder, arguments, texts the message holds)
BAD_INPUT = [
    ("missing scene file", {}, ["none.json"], ["none.json: no such file"]),
    ("malformed JSON", {"s.json": '{\n  "nodes": {\n    "a": {"pivot": [1, 2 3]}\n  }\n}\n'}, ["s.json"],
     ["s.json:3:26: malformed JSON"]),
    ("truncated JSON", {"s.json": '{"nodes": {'}, ["s.json"], ["s.json:1:12: malformed JSON: syntax error while parsing object key - unexpected end of input"]),
    ("array of the wrong length", {"s.json": '{"nodes": {"a": {"box": [1, 2, 3]}}}'}, ["s.json"],
     ["s.json: nodes.a.box: expected 6 numbers, found 3"]),
    ("matrix of the wrong length", {"s.json": '{"nodes": {"a": {"transform": {"m": [1, 0, 0]}}}}'}, ["s.json"],
     ["s.json: nodes.a.transform.m: expected 9 numbers, found 3"]),
    ("a non-number", {"s.json": '{"nodes": {"a": {"pivot": [1, "2", 3]}}}'}, ["s.json"],
     ['s.json: nodes.a.pivot[1]: expected a number, found the string "2"']),
    ("a non-number scale", {"s.json": '{"nodes": {"a": {"placement": {"s": true}}}}'}, ["s.json"],
     ["s.json: nodes.a.placement.s: expected a number, found true"]),
    ("a number out of float range", {"s.json": '{"nodes": {"a": {"axisScale": [1, 1e39, 1]}}}'}, ["s.json"],
     ["s.json: nodes.a.axisScale[1]: 1e+39 is out of the range of a 32-bit float"]),
    ("unknown child", {"s.json": '{"nodes": {"a": {"children": ["b"]}}}'}, ["s.json"],
     ['s.json: nodes.a.children[0]: no node is named "b"']),
    ("unknown listed node", {"s.json": '{"nodes": {"a": {"list": ["a", "zz"]}}}'}, ["s.json"],
     ['s.json: nodes.a.list[1]: no node is named "zz"']),
    ("a control character in an unknown child", {"s.json": '{"nodes": {"a": {"children": ["b\\u0007"]}}}'}, ["s.json"],
     ['s.json: nodes.a.children[0]: no node is named "b\\x07"']),
    ("a control character where the JSON breaks off", {"s.json": '\x7f"@{'}, ["s.json"],
     ["s.json:1:1: malformed JSON: syntax error while parsing value - invalid literal; last read: '\\x7f'"]),
    ("unknown node in a step", {"s.json": '{"nodes": {"a": {}}, "steps": ["pinmark HMEM b"]}'}, ["s.json"],
     ['s.json: steps[0] ("pinmark HMEM b"): no node is named "b"']),
    ("unknown node on the command line", {}, ["pinmark", "HMEM", "lampe"],
     ['command line: step 1 ("pinmark HMEM lampe"): no node is named "lampe" in embedded sample scene']),
    ("child of two parents", {"s.json": '{"nodes": {"a": {"children": ["c"]}, "b": {"children": ["c"]}, "c": {}}}'},
     ["s.json"], ['s.json: nodes.b.children[0]: "c" is already a child of "a"']),
    ("cycle", {"s.json": '{"nodes": {"a": {"children": ["b"]}, "b": {"children": ["a"]}}}'}, ["s.json"],
     ["s.json: nodes.a.children: the children form a cycle: a -> b -> a"]),
    ("own child", {"s.json": '{"nodes": {"a": {"children": ["a"]}}}'}, ["s.json"],
     ['s.json: nodes.a.children[0]: "a" is listed as its own child']),
    ("node given twice", {"s.json": '{"nodes": {"a": {}, "a": {}}}'}, ["s.json"], ['s.json: nodes: "a" is given twice']),
    ("unknown field", {"s.json": '{"nodes": {"a": {"colour": 1}}}'}, ["s.json"], ["s.json: nodes.a.colour: unknown field"]),
    ("unknown step on the command line", {}, ["pinmark", "HMEM", "lamp", "mirror", "SXAY", "arm"],
     ['command line: step 2 ("mirror"): unknown step "mirror"']),
    ("unknown step in the file", {"s.json": '{"nodes": {"a": {}}, "steps": ["pivot HMEM a"]}'}, ["s.json"],
     ['s.json: steps[0] ("pivot"): unknown step "pivot"']),
    ("option code of five letters", {}, ["pinmark", "HMEMX", "lamp"],
     ['command line: step 1 ("pinmark HMEMX"): the option code "HMEMX" is 5 bytes, not four']),
    ("keep out of range", {}, ["twinflip", "SXAY", "keep=256", "arm"],
     ['command line: step 1 ("twinflip SXAY keep=256"): keep must be a number from 0 to 255']),
    ("a step without its node", {}, ["twinflip", "SXAY", "keep=0"], ['command line: step 1 ("twinflip SXAY keep=0"): missing the node name']),
    ("two steps in one string of the file", {"s.json": '{"nodes": {"a": {}}, "steps": ["pinmark HMEM a pinmark HLPA a"]}'},
     ["s.json"], ['s.json: steps[0] ("pinmark HMEM a pinmark HLPA a"): unexpected "pinmark" after the node name']),
    ("missing module file", {}, ["--module", "nothing.so", "pinmark", "HMEM", "lamp"], ["--module nothing.so: no such file"]),
    ("a library without the three exports", {}, ["--module", "{two_exports}"],
     ["--module {two_exports}: not a module the host can load", "no export named DllCanUnloadNow"]),
    ("a module of the other class", {}, ["--pinmark", "{twinflip}", "pinmark", "HMEM", "lamp"],
     ["--pinmark {twinflip}: offers no Pinmark class {5ED17F01-8588-11D2-B7A5-F35813A8BA80}", "it is a Twinflip module"]),
    ("unknown option", {}, ["--colour"], ["command line: --colour: unknown option"]),
    ("unknown short option", {}, ["-x"], ["command line: -x: unknown option"]),
    ("a number beyond a double", {"s.json": '{"nodes": {\n  "a": {"pivot": [1, 1e400, 3]}}}'}, ["s.json"],
     ["s.json:2:26: the number 1e400 is out of the range of a double"]),
    # In the file: a Windows program's command line is in its code page.
    ("a code of four letters in six bytes", {"s.json": '{"nodes": {"a": {}}, "steps": ["pinmark H\u041c\u0415M a"]}'},
     ["s.json"], ["is 6 bytes, not four"]),
    ("a control character in a code", {}, ["pinmark", "HM\x07EM", "lamp"], ['"HM\\x07EM" is 5 bytes']),
    ("a step that names a copy before it is made", {}, ["pinmark", "HMEM", "arm'", "twinflip", "SXAY", "arm"],
     ['command line: step 1 ("pinmark HMEM arm\'"): no node is named "arm\'"', "nor made by an earlier step"]),
    ("a control character in a name", {}, ["pinmark", "HMEM", "la\x01mp"], ['no node is named "la\\x01mp"']),
    # Of several problems the message tells the same one whatever the order
    # of the fields in the file: malformed JSON anywhere, then a key given
    # twice, then the first field at fault (top-level and node fields by
    # name, nodes in the order of the file, a count before its elements),
    # then the names the nodes refer to.
    ("several faults: fields by name", {"s.json": '{"nodes": {"a": {"transform": {"t": [1, "x", 3], "m": [1]}}}}'},
     ["s.json"], ["s.json: nodes.a.transform.m: expected 9 numbers, found 1\n"]),
    ("several faults: the count first", {"s.json": '{"nodes": {"a": {"pivot": ["x", 2]}}}'}, ["s.json"],
     ["s.json: nodes.a.pivot: expected 3 numbers, found 2\n"]),
    ("several faults: nodes in file order", {"s.json": '{"nodes": {"b": {"pivot": 1}, "a": {"box": 1}}}'}, ["s.json"],
     ["s.json: nodes.b.pivot: expected an array of 3 numbers, found the number 1\n"]),
    ("several faults: nodes before steps", {"s.json": '{"steps": [1], "nodes": {"a": {"pivot": null}}}'}, ["s.json"],
     ["s.json: nodes.a.pivot: expected an array of 3 numbers, found null\n"]),
    ("several faults: malformed JSON later in the file", {"s.json": '{"nodes": {"a": {"pivot": true}}, "steps": [1 2]}'},
     ["s.json"], ["s.json:1:47: malformed JSON"]),
    ("several faults: a key given twice later in the file",
     {"s.json": '{"nodes": {"a": {"pivot": true}, "b": {"box": [], "box": []}}}'}, ["s.json"],
     ['s.json: nodes.b: "box" is given twice\n']),
    ("several faults: fields before names", {"s.json": '{"nodes": {"a": {"children": ["zz"]}, "b": {"pivot": null}}}'},
     ["s.json"], ["s.json: nodes.b.pivot: expected an array of 3 numbers, found null\n"]),
]


def bad_input(tool, options, checks):
    # Placeholders for the built files; class ids keep their braces.
    def fill(text):
        return text.replace("{two_exports}", options.two_exports).replace("{twinflip}", options.twinflip)

    for index, (what, files, arguments, expected) in enumerate(BAD_INPUT):
        with tempfile.TemporaryDirectory() as folder:
            for name, text in files.items():
                with open(os.path.join(folder, name), "w") as file:
                    file.write(text)
            svg = os.path.join(folder, "never.svg")
            code, out, err = tool.run("--svg", svg, *[fill(a) for a in arguments], cwd=folder)
            case = f"case {index} ({what})"
            checks.equal(f"{case}: exit code", code, 2)
            checks.equal(f"{case}: nothing printed on stdout", out, "")
            checks.true(f"{case}: nothing drawn", not os.path.exists(svg))
            checks.true(f"{case}: one line on stderr, from orvel-scene: {err!r}",
                        err.startswith("orvel-scene: ") and err.count("\n") == 1)
            for text in expected:
                text = fill(text)
                checks.true(f"{case}: the message holds {text!r}: {err!r}", text in err)


def svg(tool, options, checks):
    with tempfile.TemporaryDirectory() as folder:
        drawing = os.path.join(folder, "scene.svg")
        code, _, err = tool.run("--svg", drawing)
        checks.equal("exit code with --svg", code, 0)
        root = ET.parse(drawing).getroot()
    namespace = {"svg": "http://www.w3.org/2000/svg"}
    views = root.findall(".//svg:g[@class='view']", namespace)
    keys = [(v.get("data-step"), v.get("data-state"), v.get("data-view")) for v in views]
    checks.equal("one view of each kind, before and after each step", sorted(keys),
                 sorted((str(step), state, view) for step in range(1, 5) for state in ("before", "after")
                        for view in ("top", "front", "side")))
    originals = ["table", "chair", "lamp", "robot", "arm", "hand", "head"]
    expected_nodes = {
        ("1", "before"): originals, ("1", "after"): originals, ("2", "before"): originals, ("2", "after"): originals,
        ("3", "before"): originals, ("3", "after"): originals + ["arm'", "hand'"],
        ("4", "before"): originals + ["arm'", "hand'"], ("4", "after"): originals + ["arm'", "hand'", "lamp'"],
    }
    for view, key in zip(views, keys):
        boxes = [p for p in view.iter("{http://www.w3.org/2000/svg}polygon") if "box" in p.get("class", "").split()]
        ids = [p.get("data-id") for p in boxes]
        checks.equal(f"view {key}: one box per node", sorted(p.get("data-node") for p in boxes),
                     sorted(expected_nodes[key[:2]]))
        checks.equal(f"view {key}: no node drawn twice", len(set(ids)), len(ids))
        copies = sorted(p.get("data-node") for p in boxes if "copy" in p.get("class").split())
        checks.equal(f"view {key}: copies in their own colour", copies,
                     sorted(n for n in expected_nodes[key[:2]] if n.endswith("'")))
        planes = view.findall(".//svg:line[@class='mirror-plane']", namespace)
        # The arm and the lamp are mirrored along y: the plane is seen edge on
        # from the top and the side, face on from the front.
        edge_on = key[1] == "after" and key[0] in ("3", "4") and key[2] != "front"
        checks.equal(f"view {key}: mirror planes", len(planes), 1 if edge_on else 0)
        # Every node is named in every view, and no two names cover each other
        # (boxes as the tool sizes them: 4.6 pixels a character, 8 high).
        labels = [t for t in view.iter("{http://www.w3.org/2000/svg}text") if t.get("class") == "label"]
        checks.equal(f"view {key}: one name per node", sorted(t.text for t in labels), sorted(expected_nodes[key[:2]]))
        spans = [(float(t.get("x")) - 2.3 * len(t.text), float(t.get("y")) - 7,
                  float(t.get("x")) + 2.3 * len(t.text), float(t.get("y")) + 1) for t in labels]
        overlapping = [(a, b) for i, a in enumerate(spans) for b in spans[i + 1:]
                       if a[0] < b[2] and b[0] < a[2] and a[1] < b[3] and b[1] < a[3]]
        checks.equal(f"view {key}: names that overlap", overlapping, [])
        ticks = [t.text for t in view.iter("{http://www.w3.org/2000/svg}text") if "tick-label" in t.get("class", "")]
        checks.true(f"view {key}: axis ticks with coordinates: {ticks}",
                    len(ticks) >= 4 and all(float(t) == float(t) for t in ticks))
        rings = view.findall(".//svg:circle[@class='recorded']", namespace)
        checks.equal(f"view {key}: recorded point", len(rings), 0 if key[:2] == ("1", "before") else 1)
    legend = " ".join(t.text or "" for t in root.iter("{http://www.w3.org/2000/svg}text"))
    checks.true("the legend names the copies", "copy" in legend and "mirror plane" in legend)


def page_parts(path):
    """The JSON report and the drawing data a --html page carries."""
    with open(path, encoding="utf-8") as file:
        text = file.read()
    parts = {}
    for name in ("orvel-report", "orvel-scene-data"):
        start = text.index(f'<script type="application/json" id="{name}">')
        start = text.index(">", start) + 1
        parts[name] = json.loads(text[start:text.index("</script>", start)])
    return text, parts["orvel-report"], parts["orvel-scene-data"]


def html(tool, options, checks):
    with tempfile.TemporaryDirectory() as folder:
        page = os.path.join(folder, "sample.html")
        for arguments in ([], ["--trace", "--full"]):
            code, _, _ = tool.run(*arguments, "--html", page)
            checks.equal(f"exit code with --html {arguments}", code, 0)
            _, report, data = page_parts(page)
            checks.equal(f"the page carries the JSON report, {arguments}", report, tool.json(checks, *arguments))
        text, report, data = page_parts(page)
        checks.true("no script or style comes from elsewhere", not re.search(r"(src|href)=", text))
        names = data["names"]
        # The sample's fourth step copies the lamp; the third, the arm and its hand.
        checks.equal("every node, copies after the nodes they come from", names,
                     ["table", "chair", "lamp", "robot", "arm", "hand", "head", "arm'", "hand'", "lamp'"])
        states = data["states"]
        checks.equal("the scene as read, and after each step", len(states), 5)
        drawn = lambda k: sorted(names[i] for i in states[k]["geometry"][::16])
        checks.equal("the scene as read: every node drawn", drawn(0), sorted(names[:7]))
        checks.equal("after the memorize step: nothing moved", drawn(1), [])
        checks.equal("after the mirror of the arm: only the copies are new", drawn(3), ["arm'", "hand'"])
        records = {names[r[0]]: r for r in states[3]["records"]}
        code, text_report, _ = tool.run()
        checks.true("the copy's matrix as the text report prints it",
                    records["arm'"][1] == "(1 0 0 | -0 -1 -0 | 0 0 1)" and records["arm'"][1] in text_report)
        checks.equal("a mirror plane after the mirror step", len(states[3]["planes"]), 1)
        checks.equal("the copies' source", dict(data["copyOf"]), {7: "arm", 8: "hand", 9: "lamp"})

        # Names that would end the script element, and a node not finite.
        scene = write_scene(folder, "odd.json", {"nodes": {"</script><b>": {}, "far": {"transform": {"t": ["inf", 0, 0]}}}})
        code, _, _ = tool.run(scene, "--html", page)
        text, report, data = page_parts(page)
        checks.equal("a name with </script> is carried whole", data["names"], ["</script><b>", "far"])
        checks.true("and never ends the element", "</script><b>" not in text)
        checks.equal("a node not finite is made but not drawn",
                     (data["states"][0]["hidden"], len(data["states"][0]["geometry"])), ([1], 16))

        # Frames composed through 64 parents or more are left out (false).
        code, _, _ = tool.run(scene_file(folder, "chain.json", 70, True), "--html", page)
        _, _, data = page_parts(page)
        frames = {data["names"][r[0]]: r[7:10] for r in data["states"][0]["records"]}
        checks.equal("frames of a chain", (frames["n0"], frames["n63"], frames["n64"], data["deepestFrame"]),
                     ([None, None, None], ["", "(64, 0, 0)", ""], [False, False, False], 64))


def write_scene(folder, name, scene):
    path = os.path.join(folder, name)
    with open(path, "w") as file:
        json.dump(scene, file)
    return path


def names(tool, options, checks):
    with tempfile.TemporaryDirectory() as folder:
        # arm' and hand' are taken by the scene's own nodes, so the copies
        # take the next free names; a later step names each copy.
        path = write_scene(folder, "clash.json", {"nodes": {
            "arm": {"children": ["hand"], "pivot": [1, 0, 0]}, "hand": {}, "arm'": {}, "hand'": {}, "arm'2x": {}}})
        steps = tool.json(checks, path, "twinflip SXAX keep=1 arm", "twinflip SXAX keep=1 arm",
                          "twinflip SXAY keep=1 arm'2", "pinmark HMEM hand'3", "twinflip SXAZ keep=1 arm'2'")["steps"]
        trees = [[(line["node"], line["depth"]) for line in s["copies"][0]["tree"]] if s["copies"] else None for s in steps]
        checks.equal("copies of clashing names", trees[:3], [
            [("arm'2", 0), ("hand'2", 1)], [("arm'3", 0), ("hand'3", 1)], [("arm'2'", 0), ("hand'2'", 1)]])
        checks.equal("a copy of a copy is copied by its own name", trees[4], [("arm'2''", 0), ("hand'2''", 1)])
        checks.equal("a step names a copy made by an earlier step", steps[3]["result"], 1)
        # The third copy went into the scene beside arm'2, its source.
        code, text, _ = tool.run(path, "twinflip SXAX arm", "twinflip SXAX arm'2")
        checks.equal("exit code of the text run", code, 0)
        checks.true("the text names the copy of a copy:\n" + text, "  copy of arm'2, under (top level):\n    arm'2'\n" in text)


def save(tool, options, checks):
    with tempfile.TemporaryDirectory() as folder:
        first = os.path.join(folder, "first.json")
        again = os.path.join(folder, "again.json")
        one_run = os.path.join(folder, "one-run.json")
        second = os.path.join(folder, "second.json")
        # Two steps in one run, or one step a run with the scene saved between.
        code, _, err = tool.run("--save", one_run, "twinflip SXAY keep=0 arm", "pinmark HMEM arm'", "pinmark HLPA hand'")
        checks.equal("exit code of the one run", code, 0)
        code, _, err = tool.run("--save", first, "twinflip SXAY keep=0 arm")
        checks.equal("exit code of the first run", code, 0)
        code, _, err = tool.run(first, "--save", second, "pinmark HMEM arm'", "pinmark HLPA hand'")
        checks.equal("exit code of the continued run: " + err, code, 0)
        with open(one_run, "rb") as a, open(second, "rb") as b:
            checks.equal("a run continued from a saved scene ends where one run ends", b.read(), a.read())
        with open(first) as file:
            saved = json.load(file)
        checks.equal("a saved scene has no steps", sorted(saved), ["nodes"])
        checks.equal("copies are saved under their names, after their sources' siblings",
                     list(saved["nodes"]), ["table", "chair", "lamp", "robot", "arm", "hand", "arm'", "hand'", "head"])
        checks.equal("the copy's mirrored transform is saved, without its scale of 1", saved["nodes"]["arm'"]["transform"],
                     {"m": [1, 0, 0, -0.0, -1, -0.0, 0, 0, 1], "t": [0, -0.75, 1]})
        with open(first) as file:
            checks.equal("a transform that only moves its node is saved as its translation",
                         [line for line in file if line.startswith('    "hand":')],
                         ['    "hand": {"transform": {"t": [0, 2, 0]}, "box": [-0.3, 0, -0.3, 0.3, 0.5, 0.3]},\n'])
        code, _, _ = tool.run(first, "--save", again)
        checks.equal("exit code of saving a saved scene", code, 0)
        with open(first, "rb") as a, open(again, "rb") as b:
            checks.equal("a saved scene, read and saved again, gives the same bytes", b.read(), a.read())

        # Floats that need every digit, the largest float, -0, records given
        # apart, and values that are not finite all come back bit for bit.
        odd = write_scene(folder, "odd.json", {"nodes": {
            "a": {"transform": {"m": [0.1, 1 / 3, -0.0, 1e-45, 3.4028234663852886e38, 1, 0, 0, 1], "t": ["inf", "-inf", "nan"]},
                  "placement": {"s": 16777217}, "frame": {"t": [0.30000001192092896, 0, 0]}, "pivot": [2.5e-8, 0, 0],
                  "list": ["a"]}}})
        odd_saved = os.path.join(folder, "odd-saved.json")
        odd_again = os.path.join(folder, "odd-again.json")
        tool.run(odd, "--save", odd_saved)
        tool.run(odd_saved, "--save", odd_again)
        with open(odd_saved, "rb") as a, open(odd_again, "rb") as b:
            text = a.read()
            checks.equal("odd values round-trip byte for byte", b.read(), text)
        node = json.loads(text)["nodes"]["a"]
        checks.equal("floats saved exactly", node["transform"]["m"][:5],
                     [0.1, 0.33333334, -0.0, 1e-45, 3.4028235e38])
        checks.equal("values that are not finite are saved as strings", node["transform"]["t"], ["inf", "-inf", "nan"])
        checks.equal("a placement of its own is saved, rounded to a float", node["placement"]["s"], 16777216)
        checks.equal("a frame of its own is saved", node["frame"]["t"], [0.3, 0, 0])
        checks.equal("the list is saved", node["list"], ["a"])
        saved_values = tool.json(checks, odd_saved)["nodes"]
        checks.equal("a saved scene with nothing to run reads", [n["node"] for n in saved_values], ["a"])


def output(tool, options, checks):
    # Every failed write ends with exit code 1, naming what failed and why;
    # a full device is a Linux one.
    if os.path.exists("/dev/full") and not options.tool.endswith(".exe"):
        failed_writes(tool, checks)
    unwritable_files(tool, checks)
    warnings_help_json(tool, checks)


def failed_writes(tool, checks):
    for what in ["--svg", "--html", "--save"]:
        arguments = [what, "/dev/full"]
        code, _, err = tool.run(*arguments)
        checks.equal(f"{what} on a full device: exit code", code, 1)
        checks.true(f"{what} on a full device: the message: {err!r}",
                    f"{what} /dev/full: writing failed (No space left on device)" in err)
    with open("/dev/full", "w") as full:
        done = subprocess.run(tool.command, stdout=full, capture_output=False, stderr=subprocess.PIPE, text=True,
                              timeout=300)
    checks.equal("standard output on a full device: exit code", done.returncode, 1)
    checks.true(f"standard output on a full device: the message: {done.stderr!r}",
                "standard output: writing failed (No space left on device)" in done.stderr)


def unwritable_files(tool, checks):
    # A file that cannot be created is found before any step runs: nothing
    # is run, printed or written.
    with tempfile.TemporaryDirectory() as folder:
        svg = os.path.join(folder, "never.svg")
        for what in ["--svg", "--html", "--save"]:
            arguments = ["--svg", svg] if what != "--svg" else []
            code, out, err = tool.run(*arguments, what, "no/such/folder/out", cwd=folder)
            checks.equal(f"{what} that cannot be created: exit code", code, 1)
            checks.equal(f"{what} that cannot be created: nothing printed on stdout", out, "")
            checks.true(f"{what} that cannot be created: nothing drawn", not os.path.exists(svg))
            checks.true(f"{what} that cannot be created: the message: {err!r}",
                        f"{what} no/such/folder/out: cannot be written" in err)


def warnings_help_json(tool, checks):
    # Warnings: on stderr, the exit code untouched, the step still run.
    code, out, err = tool.run("--json", "pinmark HLPA table", "twinflip sxax arm")
    checks.equal("exit code with warnings", code, 0)
    checks.true(f"a place before any memorize is warned of: {err!r}",
                'warning: step 1 ("pinmark HLPA table"): HLPA before any HMEM' in err)
    checks.true(f"a code that is no variant is warned of: {err!r}",
                'warning: step 2 ("twinflip sxax arm"): "sxax" is not one of Twinflip\'s codes (SXAX, SXAY, SXAZ)' in err)
    checks.equal("the step with an unknown code still runs", json.loads(out)["steps"][1]["ranWith"]["option"], "sxax")
    code, _, err = tool.run("pinmark HMEM lamp", "pinmark HLPA table", "twinflip SXAZ arm")
    checks.equal("no warnings for known codes in order", (code, err), (0, ""))

    for flag in ("-h", "--help"):
        code, out, _ = tool.run(flag)
        checks.equal(f"{flag}: exit code", code, 0)
        for part in ("usage: orvel-scene", "twinflip CODE [keep=N] NODE", "--save FILE", "exit codes", "\"nodes\"",
                     "tools/orvel-scene/README.md"):
            checks.true(f"{flag} shows {part!r}", part in out)
    code, out, _ = tool.run("--version")
    checks.true(f"--version: {out!r}", code == 0 and out.startswith("orvel-scene "))

    # The JSON: its version, the host's calls as records, floats that are not
    # finite as strings; the drawing leaves such nodes out.
    with tempfile.TemporaryDirectory() as folder:
        path = write_scene(folder, "big.json", {"nodes": {
            "big": {"transform": {"s": 3e38, "t": [0, 0, 3e38]}, "pivot": [0, 0, 2]}, "small": {}, "bell\u0007": {}}})
        drawing = os.path.join(folder, "big.svg")
        code, out, err = tool.run("--json", "--trace", "--svg", drawing, path, "twinflip SXAZ keep=0 big")
        checks.equal("exit code of the overflowing run", code, 0)
        report = json.loads(out)
        checks.equal("format version", (report["format"], report["formatVersion"]), ("orvel-scene report", 2))
        calls = report["steps"][0]["calls"]
        checks.equal("a call record", calls[0], {"method": "Duplicate", "node": "big", "arguments": [1], "read": "big'"})
        checks.equal("a read record", [c for c in calls if c["method"] == "GetPivot"],
                     [{"method": "GetPivot", "node": "big", "read": [0, 0, 2]}])
        written = [c for c in calls if c["method"] == "SetTransform"][0]["written"]
        checks.equal("a written record, overflowed", written["t"], [0, 0, "-inf"])
        after = [c["after"] for c in report["steps"][0]["changes"] if c["field"] == "transform.t"]
        checks.equal("a change that overflowed", after, [[0, 0, "-inf"]])
        picture = ET.parse(drawing).getroot()
        values = [v.lower() for e in picture.iter() for v in e.attrib.values()]
        checks.true("no number that is not finite in the drawing's attributes",
                    not any("inf" in v or "nan" in v for v in values))
        notes = [t.text for t in picture.iter("{http://www.w3.org/2000/svg}text") if "not drawn" in (t.text or "")]
        checks.equal("the views after the step note the node they left out", notes, ["not finite, not drawn: big'"] * 3)
        code, text, _ = tool.run(path, "pinmark HMEM bell\u0007")
        checks.true("a control character in a name is printed escaped:\n" + text, "bell\\x07" in text and "\u0007" not in text)


def scene_file(folder, name, count, chain):
    nodes = {}
    for i in range(count):
        node = {"transform": {"t": [1, 0, 0]} if chain else {"t": [i, 0, 0]}}
        if chain and i + 1 < count:
            node["children"] = [f"n{i + 1}"]
        nodes[f"n{i}"] = node
    return write_scene(folder, name, {"nodes": nodes})


def scale(tool, options, checks):
    count = 100000
    with tempfile.TemporaryDirectory() as folder:
        for shape, chain in (("flat", False), ("chain", True)):
            path = scene_file(folder, shape + ".json", count, chain)
            target = "n0" if chain else f"n{count // 2}"
            saved = os.path.join(folder, shape + "-saved.json")
            report = tool.json(checks, path, "--save", saved,
                               f"pinmark HMEM n{count - 1}", f"pinmark HLPA {target}", f"twinflip SXAY {target}",
                               f"pinmark HMEM n{count - 1}'" if chain else f"pinmark HMEM {target}'")
            checks.equal(f"{shape}: results", [s["result"] for s in report["steps"]], [1, 1, 1, 1])
            checks.equal(f"{shape}: the scene listing is summed up", report["nodes"][10], {"omitted": count - 20})
            tree = report["steps"][2]["copies"][0]["tree"]
            if chain:
                checks.equal(f"{shape}: the copied chain, summed up", (tree[0], tree[10], tree[-1]), (
                    {"node": "n0'", "depth": 0}, {"omitted": count - 20}, {"node": f"n{count - 1}'", "depth": count - 1}))
                # A placement is relative to the parent: one step along x.
                checks.equal(f"{shape}: the point recorded at the end of the chain",
                             report["steps"][0]["recordedPoint"]["point"], [1, 0, 0])
            else:
                checks.equal(f"{shape}: the copy", tree, [{"node": f"n{count // 2}'", "depth": 0}])
            with open(saved) as file:
                checks.equal(f"{shape}: every node saved", len(json.load(file)["nodes"]), 2 * count if chain else count + 1)
            code, text, _ = tool.run(path, "--trace", "twinflip SXAX n0")
            checks.true(f"{shape}: the text sums up long listings", code == 0 and "more (--full shows them)" in text)


def native_text(tool, options, checks):
    # Windows programs end their lines with CR LF; the paths of the modules
    # are the build's own.
    modules = tool.json(checks)["modules"]
    code, text, _ = tool.run("--trace")
    checks.equal("exit code of --trace", code, 0)
    text = text.replace("\r\n", "\n")
    for word, path in modules.items():
        text = text.replace(path, f"<{word} module>")
    if options.update:
        with open(options.expected, "w") as file:
            file.write(text)
        return
    with open(options.expected) as file:
        expected = file.read()
    if text != expected:
        diff = difflib.unified_diff(expected.splitlines(True), text.splitlines(True), options.expected, "this build")
        checks.true("the sample run's text differs from the native build's:\n" + "".join(diff), False)


GROUPS = {"sample_values": sample_values, "bad_input": bad_input, "svg": svg, "html": html, "names": names, "save": save,
          "output": output, "scale": scale, "native_text": native_text}


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("group", choices=sorted(GROUPS))
    parser.add_argument("--tool", required=True)
    parser.add_argument("--emulator", default="")
    parser.add_argument("--two-exports", required=True)
    parser.add_argument("--twinflip", required=True)
    parser.add_argument("--module", action="append", default=[])
    parser.add_argument("--expected")
    parser.add_argument("--update", action="store_true")
    options = parser.parse_args()
    checks = Checks()
    GROUPS[options.group](Tool(options), options, checks)
    for failure in checks.failures:
        print("FAIL " + failure)
    print(f"{options.group}: {len(checks.failures)} failures")
    return 1 if checks.failures else 0


if __name__ == "__main__":
    sys.exit(main())
