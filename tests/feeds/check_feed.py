#!/usr/bin/env python3
"""Checks an Atom feed against what it should hold.

    check_feed.py FEED EXPECTED

EXPECTED is JSON: {"title", "id", "updated", "self", "alternate",
"entries": [{"title", "link", "id", "updated", "summary", "content"}]},
each text as an XML parser gives it back (summary and content null when the
entry has none). The feed must parse with feedparser without a "bozo"
error, as Atom 1.0, with the same entries, links, ids and dates; and every
text must come back exactly, as the standard library's XML parser reads it.
Prints what differs and exits with 1, or prints "ok".
"""
import calendar
import datetime
import json
import sys
import xml.etree.ElementTree as ElementTree

import feedparser

ATOM = "{http://www.w3.org/2005/Atom}"
problems = []


def expect(what, got, wanted):
    if got != wanted:
        problems.append(f"{what}: got {got!r}, expected {wanted!r}")


def seconds(rfc3339):
    moment = datetime.datetime.strptime(rfc3339, "%Y-%m-%dT%H:%M:%SZ")
    return calendar.timegm(moment.timetuple())


def text(element, name):
    child = element.find(ATOM + name)
    if child is None:
        return None
    return child.text or ""


def link(element, rel):
    for child in element.findall(ATOM + "link"):
        if child.get("rel") == rel:
            return child.get("href")
    return None


def main(feed_path, expected_path):
    with open(expected_path, encoding="utf-8") as f:
        wanted = json.load(f)

    parsed = feedparser.parse(feed_path)
    if parsed.bozo:
        problems.append(f"feedparser: bozo: {parsed.get('bozo_exception')!r}")
    expect("version", parsed.version, "atom10")
    expect("feedparser entries", len(parsed.entries), len(wanted["entries"]))
    expect("feedparser feed id", parsed.feed.get("id"), wanted["id"])
    expect("feedparser feed updated",
           calendar.timegm(parsed.feed.updated_parsed) if parsed.feed.get("updated_parsed") else None,
           seconds(wanted["updated"]))
    for i, (entry, want) in enumerate(zip(parsed.entries, wanted["entries"])):
        expect(f"feedparser entry {i} link", entry.get("link"), want["link"])
        expect(f"feedparser entry {i} id", entry.get("id"), want["id"])
        expect(f"feedparser entry {i} updated",
               calendar.timegm(entry.updated_parsed) if entry.get("updated_parsed") else None,
               seconds(want["updated"]))

    try:
        root = ElementTree.parse(feed_path).getroot()
    except ElementTree.ParseError as error:
        problems.append(f"XML: {error}")
        print("\n".join(problems))
        return 1
    expect("root", root.tag, ATOM + "feed")
    for name in ("title", "id", "updated"):
        expect(f"feed {name}", text(root, name), wanted[name])
    expect("feed self link", link(root, "self"), wanted["self"])
    expect("feed alternate link", link(root, "alternate"), wanted["alternate"])
    entries = root.findall(ATOM + "entry")
    expect("entries", len(entries), len(wanted["entries"]))
    for i, (entry, want) in enumerate(zip(entries, wanted["entries"])):
        for name in ("title", "id", "updated", "summary", "content"):
            expect(f"entry {i} {name}", text(entry, name), want[name])
        expect(f"entry {i} link", link(entry, "alternate"), want["link"])

    for problem in problems:
        print(problem)
    if problems:
        return 1
    print("ok")
    return 0


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
