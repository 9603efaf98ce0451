#!/usr/bin/env python3
"""Writes a network file whose output is material and a few square terms, for development
before a trained network exists (docs/network.md has the format).

Each piece type of each side (as the viewer sees them) feeds pairs of hidden units whose sums
are 1/2 + k*S and 1/2 - k*S, S that group's value in centipawns. Squared clipped ReLU makes the
difference of a pair 2kS, linear in S while both stay inside the clip, so the output is a sum
of piece values. Deterministic: the same script writes the same bytes.

  tools/placeholder_net.py OUTDIR     writes OUTDIR/zarn-<sha256 prefix>.nnue and prints its path
"""
import hashlib
import os
import struct
import sys

INPUTS, HIDDEN, QA, QB, SCALE = 768, 256, 255, 64, 400
VALUES = [100, 310, 315, 520, 950, 0]  # P N B R Q K
# The most of a group's value the pair keeps linear: beyond it the clip saturates.
RANGE = [1300, 800, 800, 1200, 2000, 1]
REPLICAS = 4  # pairs per group: smaller output weights, less rounding


def centrality(sq):
    f, r = sq % 8, sq // 8
    return min(f, 7 - f) + min(r, 7 - r)  # 0 in a corner, 6 in the centre


def value(t, sq):
    """Centipawns of a piece of type t (0..5) on sq, for its own side (ranks already relative)."""
    r = sq // 8
    if t == 0:
        return VALUES[0] + 6 * max(0, r - 1) + (4 if 2 <= sq % 8 <= 5 and r >= 3 else 0)
    if t in (1, 2):
        return VALUES[t] + 4 * (centrality(sq) - 3)
    if t == 4:
        return VALUES[4] + centrality(sq) - 3
    return VALUES[t]


def fnv1a32(data):
    h = 2166136261
    for b in data:
        h = ((h ^ b) * 16777619) & 0xFFFFFFFF
    return h


def main():
    out_dir = sys.argv[1] if len(sys.argv) > 1 else "."
    weights = [[0] * HIDDEN for _ in range(INPUTS)]
    bias = [0] * HIDDEN
    out_w = [0] * (2 * HIDDEN)
    unit = 0
    for rel in (0, 1):  # the viewer's pieces, the other side's
        for t in range(5):
            k = 0.5 / RANGE[t]
            w_out = 1.0 / (2 * SCALE * k * REPLICAS) * (1 if rel == 0 else -1)
            for _ in range(REPLICAS):
                for sign in (1, -1):
                    bias[unit] = round(0.5 * QA)
                    for sq in range(64):
                        # The other side's pieces count from its own first rank.
                        own_sq = sq if rel == 0 else sq ^ 56
                        weights[(rel * 6 + t) * 64 + sq][unit] = round(sign * k * value(t, own_sq) * QA)
                    out_w[unit] = round(sign * w_out * QB)
                    unit += 1
    assert unit <= HIDDEN
    body = b"ZNN1" + struct.pack("<IIII", 1, INPUTS, HIDDEN, 1)
    body += struct.pack("<%dh" % (INPUTS * HIDDEN), *[v for row in weights for v in row])
    body += struct.pack("<%dh" % HIDDEN, *bias)
    body += struct.pack("<%dh" % (2 * HIDDEN), *out_w)
    body += struct.pack("<i", 0)
    body += struct.pack("<I", fnv1a32(body))
    name = "zarn-%s.nnue" % hashlib.sha256(body).hexdigest()[:12]
    path = os.path.join(out_dir, name)
    with open(path, "wb") as f:
        f.write(body)
    print(path)


if __name__ == "__main__":
    main()
