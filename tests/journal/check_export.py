#!/usr/bin/env python3
"""Checks journal exports: each file a journal whose readings are whole (the spread's three positions,
each a card from 0 to 21, no card twice), and each later file holding every reading of the one before.
The day's cards among them are one card each.
  check_export.py FILE.json [FILE.json ...]   prints the number of readings of each"""
import json
import sys

previous = set()
for path in sys.argv[1:]:
    with open(path, encoding="utf-8") as f:
        doc = json.load(f)
    assert doc["format"] == "tarot-journal" and doc["version"] == 1, path
    ids = set()
    for e in doc["entries"]:
        cards = [c["card"] for c in e["cards"]]
        if e["kind"] == "day_card":  # drawn as the top menu opens, one card
            assert len(cards) == 1 and 0 <= cards[0] <= 21 and e["spread"] == "", (path, e)
            continue
        assert e["kind"] == "reading" and e["spread"] == "p n b", (path, e)
        assert len(cards) == 3 and len(set(cards)) == 3 and all(0 <= c <= 21 for c in cards), (path, e)
        assert all(c["reversed"] is False for c in e["cards"]), (path, e)
        assert len(e["id"]) == 32 and e["id"] not in ids, (path, e)
        ids.add(e["id"])
    lost = previous - ids
    assert not lost, f"{path}: readings saved before are gone: {sorted(lost)}"
    previous = ids
    print(f"{path}: readings {len(ids)}")
