#!/usr/bin/env python3
"""Checks the include graph of the game's code.

A module is a header with its source (same folder, same name). Under src/ no two modules may include
each other, directly or through a chain, and engine/ includes nothing of src/. Prints each problem
and exits 1 when there is one; run from the repository root."""
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def files_under(top):
    for root, _, names in os.walk(top):
        for name in names:
            if name.endswith(('.h', '.cpp')):
                yield os.path.join(root, name)


def module_of(path):
    return os.path.splitext(path)[0]


def resolve(include, roots):
    for root in roots:
        candidate = os.path.normpath(os.path.join(root, include))
        if os.path.exists(candidate):
            return candidate
    return None


def strongly_connected(graph):
    index, low, stack, on_stack, result = {}, {}, [], set(), []
    counter = [0]

    def visit(v):
        index[v] = low[v] = counter[0]
        counter[0] += 1
        stack.append(v)
        on_stack.add(v)
        for w in graph.get(v, ()):
            if w not in index:
                visit(w)
                low[v] = min(low[v], low[w])
            elif w in on_stack:
                low[v] = min(low[v], index[w])
        if low[v] == index[v]:
            group = []
            while True:
                w = stack.pop()
                on_stack.discard(w)
                group.append(w)
                if w == v:
                    break
            result.append(group)

    sys.setrecursionlimit(10000)
    for v in list(graph):
        if v not in index:
            visit(v)
    return result


def main():
    problems = []
    graph = {}
    for path in files_under('src'):
        text = open(path, encoding='utf-8').read()
        here = module_of(path)
        graph.setdefault(here, set())
        for include in INCLUDE.findall(text):
            target = resolve(include, ['src', '.'])
            if target and target.startswith('src' + os.sep):
                there = module_of(target)
                if there != here:
                    graph[here].add(there)
    for group in strongly_connected(graph):
        if len(group) > 1:
            problems.append('modules that include each other: ' + ', '.join(sorted(group)))
    for path in files_under('engine'):
        for include in INCLUDE.findall(open(path, encoding='utf-8').read()):
            if resolve(include, ['src']) and not resolve(include, ['.']):
                problems.append('%s includes %s from src/' % (path, include))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
