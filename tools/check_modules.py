#!/usr/bin/env python3
"""Checks the include graph of the game's code.

A module is a header with its source (same folder, same name). Under src/ no two modules may include
each other, directly or through a chain, and engine/ includes nothing of src/. A folder includes
another when one of its files does; no two folders under src/ and engine/ may include each other,
directly or through a chain, so the folders stack in layers that each use only the ones below.

Prints each problem and exits 1 when there is one; with --graph it also prints the folder graph
(each folder and the folders it includes, top of the stack first). Runs from the repository root,
or on the tree given with --root."""
import argparse
import os
import re
import sys

INCLUDE = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
TOPS = ('src', 'engine')


def files_under(top):
    for root, _, names in os.walk(top):
        for name in sorted(names):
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
        for w in sorted(graph.get(v, ())):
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
    for v in sorted(graph):
        if v not in index:
            visit(v)
    return result


def includes_of(path):
    with open(path, encoding='utf-8') as f:
        return INCLUDE.findall(f.read())


def module_problems():
    problems = []
    graph = {}
    for path in files_under('src'):
        here = module_of(path)
        graph.setdefault(here, set())
        for include in includes_of(path):
            target = resolve(include, ['src', '.'])
            if target and target.startswith('src' + os.sep):
                there = module_of(target)
                if there != here:
                    graph[here].add(there)
    for group in strongly_connected(graph):
        if len(group) > 1:
            problems.append('modules that include each other: ' + ', '.join(sorted(group)))
    for path in files_under('engine'):
        for include in includes_of(path):
            if resolve(include, ['src']) and not resolve(include, ['.']):
                problems.append('%s includes %s from src/' % (path, include))
    return problems


def folder_graph():
    """Folder -> {folder it includes: the first file include that makes the edge}."""
    graph = {}
    for top in TOPS:
        for path in files_under(top):
            here = os.path.dirname(path)
            edges = graph.setdefault(here, {})
            for include in includes_of(path):
                target = resolve(include, ['src', '.'])
                if not target or not target.startswith(tuple(top + os.sep for top in TOPS)):
                    continue
                there = os.path.dirname(target)
                if there != here:
                    graph.setdefault(there, {})
                    edges.setdefault(there, '%s includes %s' % (path, target))
    return graph


def folder_problems(graph):
    problems = []
    for group in strongly_connected(graph):
        if len(group) < 2:
            continue
        members = set(group)
        pairs = sorted((a, b) for a in members for b in graph[a] if b in members and a < b and a in graph[b])
        for a, b in pairs:
            problems.append('folders that include each other: %s and %s (%s; %s)' % (a, b, graph[a][b], graph[b][a]))
        if not pairs:
            steps = ['%s (%s)' % (a, graph[a][b]) for a in sorted(members) for b in sorted(graph[a]) if b in members]
            problems.append('folders that include each other through a chain: ' + '; '.join(steps))
    return problems


def layers(graph):
    """The folders from the top down: each folder comes before every folder it includes."""
    depth = {}

    def down(v, seen=()):
        if v not in depth:
            depth[v] = 0 if v in seen else 1 + max((down(w, seen + (v,)) for w in graph[v]), default=-1)
        return depth[v]

    for v in graph:
        down(v)
    return sorted(graph, key=lambda v: (-depth[v], v))


def main(argv):
    parser = argparse.ArgumentParser(description=__doc__.split('\n')[0])
    parser.add_argument('--graph', action='store_true', help='print the folder graph')
    parser.add_argument('--root', default='.', help='the tree to check (default: the current directory)')
    args = parser.parse_args(argv)
    os.chdir(args.root)
    graph = folder_graph()
    problems = module_problems() + folder_problems(graph)
    if args.graph:
        for folder in layers(graph):
            print('%s -> %s' % (folder, ', '.join(sorted(graph[folder])) or '(nothing)'))
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main(sys.argv[1:]))
