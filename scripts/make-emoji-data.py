#!/usr/bin/env python3
"""Writes resources/Emoji.data: the emoticon keys that chat text carries on the wire, each
with the emoticon text shown in its place, as a keyed archive of one dictionary.

Run from anywhere: python3 scripts/make-emoji-data.py [output path]
Only the standard library is used; the output is the same bytes on every run.
"""
import os
import plistlib
import sys

# Key -> text. No text may be a part of another text, nor a key a part of another key:
# the chat replaces one by the other in whole strings, in any order.
EMOTICONS = [
    ("[微笑]", "\U0001F60A"),
    ("[大笑]", "\U0001F604"),
    ("[哈哈]", "\U0001F602"),
    ("[害羞]", "\U0001F633"),
    ("[调皮]", "\U0001F61C"),
    ("[眨眼]", "\U0001F609"),
    ("[亲亲]", "\U0001F618"),
    ("[色]", "\U0001F60D"),
    ("[酷]", "\U0001F60E"),
    ("[得意]", "\U0001F60F"),
    ("[流泪]", "\U0001F622"),
    ("[大哭]", "\U0001F62D"),
    ("[生气]", "\U0001F620"),
    ("[发怒]", "\U0001F621"),
    ("[惊讶]", "\U0001F632"),
    ("[吃惊]", "\U0001F631"),
    ("[难过]", "\U0001F61E"),
    ("[委屈]", "\U0001F623"),
    ("[困]", "\U0001F62A"),
    ("[睡觉]", "\U0001F634"),
    ("[汗]", "\U0001F613"),
    ("[尴尬]", "\U0001F605"),
    ("[无语]", "\U0001F612"),
    ("[可怜]", "\U0001F614"),
    ("[口罩]", "\U0001F637"),
    ("[鬼脸]", "\U0001F47B"),
    ("[强]", "\U0001F44D"),
    ("[弱]", "\U0001F44E"),
    ("[鼓掌]", "\U0001F44F"),
    ("[好的]", "\U0001F44C"),
    ("[拳头]", "\U0001F44A"),
    ("[再见]", "\U0001F44B"),
    ("[加油]", "\U0001F4AA"),
    ("[玫瑰]", "\U0001F339"),
    ("[心碎]", "\U0001F494"),
    ("[蛋糕]", "\U0001F382"),
    ("[礼物]", "\U0001F381"),
    ("[庆祝]", "\U0001F389"),
    ("[月亮]", "\U0001F319"),
    ("[猪头]", "\U0001F437"),
    ("[便便]", "\U0001F4A9"),
    ("[炸弹]", "\U0001F4A3"),
    # Texts of one UTF-16 unit: shown like the others, left out of the two-unit list.
    ("[胜利]", "\u270C"),
    ("[爱心]", "\u2764"),
    ("[咖啡]", "\u2615"),
    ("[太阳]", "\u2600"),
    ("[星星]", "\u2B50"),
    ("[雪人]", "\u26C4"),
    # A joined sequence, longer than two units.
    ("[一家人]", "\U0001F468\u200D\U0001F469\u200D\U0001F467"),
]


def check(pairs):
    keys = [k for k, _ in pairs]
    texts = [t for _, t in pairs]
    for kind, items in (("key", keys), ("text", texts)):
        if len(set(items)) != len(items):
            sys.exit("duplicate %s" % kind)
        for a in items:
            for b in items:
                if a != b and a in b:
                    sys.exit("%s %r is a part of %r" % (kind, a, b))


def keyed_archive(pairs):
    """The layout of a keyed archive holding one mutable dictionary of texts."""
    objects = ["$null"]
    root = len(objects)
    objects.append(None)  # the dictionary, filled below
    key_refs, value_refs = [], []
    for key, _ in pairs:
        key_refs.append(plistlib.UID(len(objects)))
        objects.append(key)
    for _, text in pairs:
        value_refs.append(plistlib.UID(len(objects)))
        objects.append(text)
    class_ref = plistlib.UID(len(objects))
    objects.append({"$classname": "NSMutableDictionary",
                    "$classes": ["NSMutableDictionary", "NSDictionary", "NSObject"]})
    objects[root] = {"NS.keys": key_refs, "NS.objects": value_refs, "$class": class_ref}
    return {
        "$archiver": "NSKeyedArchiver",
        "$version": 100000,
        "$top": {"root": plistlib.UID(root)},
        "$objects": objects,
    }


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else os.path.join(here, "..", "resources", "Emoji.data")
    check(EMOTICONS)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "wb") as f:
        plistlib.dump(keyed_archive(EMOTICONS), f, fmt=plistlib.FMT_BINARY, sort_keys=True)
    print("%s: %d emoticons" % (out, len(EMOTICONS)))


if __name__ == "__main__":
    main()
