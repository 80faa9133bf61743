#!/usr/bin/env python3
"""Where a build's time went, from Ninja's own log (.ninja_log in the build folder).

Usage: scripts/build-breakdown.py BUILD_DIR [--top N]

Sums each step's wall time by target and kind (compile, link, code generation).
On a machine with J cores, the steps' total divided by J is about the wall time
of the whole build when the cores were kept busy; the list says which targets
cost most. Run it after a build from an empty folder (a later build only logs
what it rebuilt).
"""
import argparse
import collections
import os
import re
import sys


def target_of(output):
    m = re.search(r'CMakeFiles/([^/]+)\.dir/', output)
    if m:
        return m.group(1)
    m = re.search(r'(?:^|/)bin/([^/]+)$', output)
    if m:
        return m.group(1)
    m = re.search(r'(?:^|/)lib([^/]+)\.a$', output)
    if m:
        return m.group(1)
    m = re.search(r'([^/]+)_autogen', output)
    if m:
        return m.group(1)
    return output


def kind_of(output):
    if output.endswith('.o'):
        return 'compile'
    if re.search(r'(?:^|/)bin/[^/]+$', output) or output.endswith('.a'):
        return 'link'
    return 'generate'


def main():
    ap = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    ap.add_argument('build_dir')
    ap.add_argument('--top', type=int, default=15)
    args = ap.parse_args()
    path = os.path.join(args.build_dir, '.ninja_log')
    steps = {}
    with open(path) as log:
        for line in log:
            if line.startswith('#'):
                continue
            start, end, _mtime, output, _hash = line.rstrip('\n').split('\t')
            # One command can write several outputs (the code generators): count it once.
            steps[(int(start), int(end), target_of(output))] = kind_of(output)
    by_kind = collections.Counter()
    by_target = collections.defaultdict(collections.Counter)
    first = min(s for s, _e, _t in steps)
    last = max(e for _s, e, _t in steps)
    for (start, end, target), kind in steps.items():
        by_kind[kind] += end - start
        by_target[target][kind] += end - start
    total = sum(by_kind.values())
    print(f'{len(steps)} steps, {total / 1000:.0f} s of step time in {(last - first) / 1000:.0f} s of wall time')
    for kind, ms in by_kind.most_common():
        print(f'  {kind:9} {ms / 1000:7.0f} s  {100 * ms / total:4.1f} %')
    print(f'\nthe {args.top} costliest targets (compile / link / generate, seconds of step time):')
    ranked = sorted(by_target.items(), key=lambda kv: -sum(kv[1].values()))
    for target, kinds in ranked[:args.top]:
        print(f'  {target:28} {sum(kinds.values()) / 1000:6.0f}  ({kinds["compile"] / 1000:.0f} / '
              f'{kinds["link"] / 1000:.0f} / {kinds["generate"] / 1000:.0f})')
    return 0


if __name__ == '__main__':
    sys.exit(main())
