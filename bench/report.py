"""The tables bench/run prints, from the JSON of mirror_bench and pivot_bench
and, when given, of rdx_bench (the shipped .rdx files under 32-bit wine).

Usage: report.py MIRROR_JSON PIVOT_JSON [RDX_JSON]. Exits 1 when a goal is
missed.
"""
import json
import sys

# The walk keeps no host memory while its levels fit in the stack object.
INLINE_LEVELS = 47
FRAME_BYTES = 16
FIRST_BLOCK_FRAMES = 64
LARGEST_BLOCK_FRAMES = 1 << 14
BLOCK_HEADER_BYTES = 32


def blocks_for(frames):
    """How many blocks, doubling up to the largest, hold `frames` frames."""
    blocks, capacity, size = 0, 0, FIRST_BLOCK_FRAMES
    while capacity < frames:
        blocks, capacity, size = blocks + 1, capacity + size, min(size * 2, LARGEST_BLOCK_FRAMES)
    return blocks


def load(path):
    with open(path) as file:
        return {bench["name"].split("/iterations")[0]: bench for bench in json.load(file)["benchmarks"]}


# The timed benchmarks: name, label, unit.
TIMED = [
    ("BM_Mirror/wide", "mirror, wide (1 top node, 999,999 children)", "ns/node"),
    ("BM_Mirror/random", "mirror, random (fan-out 1-8, 40 levels)", "ns/node"),
    ("BM_Mirror/deep", "mirror, deep (a 10^6-level chain)", "ns/node"),
    ("BM_PivotPlace", 'pivot "HLPA", 10^6-entry node list', "ns/entry"),
]
# Per benchmark, the most module/peer and module/floor may be (None: no goal).
NATIVE_GOALS = {
    "BM_Mirror/wide": (1.0, 1.1),
    "BM_Mirror/random": (1.0, None),
    "BM_Mirror/deep": (1.0, 1.1),
    "BM_PivotPlace": (0.75, None),
}
# The shipped files hold the wide copy to the floor alone, and closer to it.
RDX_GOALS = {
    "BM_Mirror/wide": (None, 1.05),
    "BM_Mirror/random": (1.0, None),
    "BM_Mirror/deep": (1.0, 1.1),
    "BM_PivotPlace": (0.75, None),
}


def time_table(benches, goal_table, goals, prefix="", against=None):
    """Prints the time rows of `benches` and adds their goals to `goals`;
    with `against` (the native benches), also the module's time against it."""
    extra = " | on the CPU | module vs x86_64 | the same by CPU share |" if against else " |"
    print(f"| work | module | floor | peer | module/floor | module/peer{extra}")
    print("|---|---|---|---|---|---|" + ("---|---|---|" if against else ""))
    for name, label, unit in TIMED:
        bench = benches[name]
        ratio_floor = bench["module/floor"]
        ratio_peer = bench["module/peer"]
        cost = ""
        if against:
            # The clock's time over the native build's time on the CPU; then
            # scaled by the share of the clock the harness had the CPU.
            over = bench["module_ns"] / against[name]["module_ns"]
            cost = f" {bench['cpu_share']:.0%} | {over:.2f}x | {over * bench['cpu_share']:.2f}x |"
        print(f"| {label} | {bench['module_ns']:.1f} {unit} | {bench['floor_ns']:.1f} | {bench['peer_ns']:.1f} "
              f"| {ratio_floor:.2f} | {ratio_peer:.2f} |{cost}")
        peer_goal, floor_goal = goal_table[name]
        if peer_goal is not None:
            goals.append((f"{prefix}{label}: module/peer <= {peer_goal}", ratio_peer <= peer_goal, f"{ratio_peer:.3f}"))
        if floor_goal is not None:
            goals.append((f"{prefix}{label}: module/floor <= {floor_goal}", ratio_floor <= floor_goal, f"{ratio_floor:.3f}"))


def main(mirror_path, pivot_path, rdx_path=None):
    mirror = load(mirror_path)
    pivot = load(pivot_path)
    goals = []

    time_table({**mirror, **pivot}, NATIVE_GOALS, goals)
    print()

    allocations = int(pivot["BM_PivotPlace"]["allocations"])
    print(f"pivot allocations over all module runs: {allocations}")
    goals.append(("pivot: 0 allocations", allocations == 0, str(allocations)))

    print("walk peak host memory:")
    for shape in ("wide", "random", "deep"):
        print(f"  mirror {shape}: {int(mirror['BM_Mirror/' + shape]['peak_bytes'])} bytes")
    chains = sorted(
        (int(bench["depth"]), int(bench["peak_bytes"])) for name, bench in mirror.items() if name.startswith("BM_WalkMemory")
    )
    for depth, peak in chains:
        beyond = depth - INLINE_LEVELS
        per_level = f", {peak / beyond:.2f} bytes per level beyond {INLINE_LEVELS}" if beyond > 0 and peak else ""
        print(f"  chain of {depth} levels: {peak} bytes{per_level}")
    shallow = [peak for depth, peak in chains if depth <= INLINE_LEVELS]
    goals.append((f"walk: 0 bytes up to {INLINE_LEVELS} levels", all(peak == 0 for peak in shallow), str(shallow)))
    # Beyond them every level takes one frame of two pointers, in blocks
    # reserved ahead that double in size up to 2^14 frames (the first holds
    # 64 frames, each has a header of four words): the peak stays below the
    # frames of twice the levels beyond, plus the first block.
    deep = [(depth, peak) for depth, peak in chains if depth > INLINE_LEVELS]
    over = [
        depth for depth, peak in deep
        if peak > FRAME_BYTES * max(2 * (depth - INLINE_LEVELS), FIRST_BLOCK_FRAMES)
        + BLOCK_HEADER_BYTES * blocks_for(depth - INLINE_LEVELS)
    ]
    deepest, deepest_peak = deep[-1] if deep else (0, 0)
    goals.append((f"walk beyond {INLINE_LEVELS} levels: two-pointer frames in doubling blocks", not over,
                  f"over the bound at {over}" if over else
                  f"{deepest_peak} bytes at {deepest} levels, "
                  f"{deepest_peak / max(1, deepest - INLINE_LEVELS):.2f} per level beyond"))
    longest = max(chains)[0] if chains else 0
    goals.append(("walk: a 10^6-level chain copied on a 256 KiB stack", longest >= 1000000 and
                  all("error_occurred" not in bench for name, bench in mirror.items()),
                  f"longest chain {longest} levels, stack {int(mirror['BM_WalkMemory/' + str(longest)]['stack_bytes'])} bytes"))
    print()

    if rdx_path:
        rdx = load(rdx_path)
        print("The shipped .rdx files (x87, 32-bit) under 32-bit wine, timed by the clock:")
        time_table(rdx, RDX_GOALS, goals, ".rdx ", against={**mirror, **pivot})
        print()

    missed = 0
    for text, met, value in goals:
        print(f"{'met   ' if met else 'MISSED'} {text}: {value}")
        missed += not met
    return 1 if missed else 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
