#!/usr/bin/python3
"""Checks the relative links and pictures of README.md and docs/*.md: every
target names a file or directory that exists, and every #anchor a heading of
the file it points to (anchors as GitHub makes them: lowercase, spaces to
'-', other punctuation dropped; a repeated heading gets -1, -2, ...).
Prints one line per broken link and exits 1 if there is any.
Usage: scripts/check-links.py [ROOT]   (default: the checkout holding this script)"""
import os
import re
import sys
from urllib.parse import unquote

FENCE = re.compile(r'^ {0,3}(`{3,}|~{3,})')
CODE_SPAN = re.compile(r'(`+)(.+?)\1')
# [text](target "title") and ![alt](target), the text holding no brackets
# but one level of nested ones (an image inside a link).
INLINE = re.compile(r'!?\[(?:[^\[\]]|\[[^\[\]]*\])*\]\(\s*(<[^>]*>|[^\s()]*(?:\([^\s()]*\)[^\s()]*)*)(?:\s+"[^"]*")?\s*\)')
REFERENCE = re.compile(r'^ {0,3}\[[^\]]+\]:\s*(\S+)')
HEADING = re.compile(r'^ {0,3}(#{1,6})\s+(.*?)\s*#*\s*$')
HTML_ID = re.compile(r'<a\s+(?:name|id)="([^"]+)"')


def text_lines(path):
    """The file's lines, numbered from 1, outside fenced code blocks, with
    the contents of code spans blanked (so that brackets in code are no
    links) but their backticks kept."""
    fence = None
    with open(path, encoding='utf-8') as f:
        for number, line in enumerate(f, 1):
            line = line.rstrip('\n')
            m = FENCE.match(line)
            if fence:
                if m and m.group(1)[0] == fence[0] and len(m.group(1)) >= len(fence):
                    fence = None
                continue
            if m:
                fence = m.group(1)
                continue
            yield number, line


def slug(heading):
    text = re.sub(r'!?\[([^\]]*)\]\([^)]*\)', r'\1', heading)  # links to their text
    text = text.replace('`', '').lower()
    text = re.sub(r'[^\w\- ]', '', text)
    return text.replace(' ', '-')


_anchors = {}


def anchors(path):
    if path not in _anchors:
        found, seen = set(), {}
        for _, line in text_lines(path):
            found.update(HTML_ID.findall(line))
            m = HEADING.match(line)
            if not m:
                continue
            base = slug(m.group(2))
            n = seen.get(base, 0)
            seen[base] = n + 1
            found.add(base if n == 0 else '%s-%d' % (base, n))
        _anchors[path] = found
    return _anchors[path]


def targets(path):
    for number, line in text_lines(path):
        blanked = CODE_SPAN.sub(lambda m: m.group(1) + 'x' * len(m.group(2)) + m.group(1), line)
        for m in INLINE.finditer(blanked):
            yield number, line[m.start(1):m.end(1)]
        m = REFERENCE.match(blanked)
        if m:
            yield number, line[m.start(1):m.end(1)]


def check(root, path):
    problems = []
    shown = os.path.relpath(path, root)
    for number, target in targets(path):
        target = target.strip('<>')
        if re.match(r'^[a-zA-Z][a-zA-Z0-9+.-]*:', target) or target.startswith('//'):
            continue  # a URL, not a file of the checkout
        file_part, _, anchor = target.partition('#')
        dest = os.path.normpath(os.path.join(os.path.dirname(path), unquote(file_part))) if file_part else path
        where = '%s:%d: %s' % (shown, number, target or '(empty)')
        if not target:
            problems.append(where + ': empty link')
        elif not os.path.exists(dest):
            problems.append(where + ': no such file %s' % os.path.relpath(dest, root))
        elif anchor:
            if not dest.endswith('.md') or os.path.isdir(dest):
                problems.append(where + ': an anchor into a file that is not markdown')
            elif unquote(anchor) not in anchors(dest):
                problems.append(where + ': no heading #%s in %s' % (anchor, os.path.relpath(dest, root)))
    return problems


def main():
    root = os.path.abspath(sys.argv[1] if len(sys.argv) > 1
                           else os.path.join(os.path.dirname(os.path.abspath(__file__)), '..'))
    files = [os.path.join(root, 'README.md')]
    docs = os.path.join(root, 'docs')
    if os.path.isdir(docs):
        files += sorted(os.path.join(docs, f) for f in os.listdir(docs) if f.endswith('.md'))
    problems = []
    for path in files:
        if not os.path.isfile(path):
            problems.append('%s: missing' % os.path.relpath(path, root))
            continue
        problems += check(root, path)
    for p in problems:
        print(p)
    return 1 if problems else 0


if __name__ == '__main__':
    sys.exit(main())
