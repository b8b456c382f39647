#!/usr/bin/python3
"""Writes the panel's own small input-method tables.

Usage: make_ime_tables.py OUTPUT_DIR

Produces, in OUTPUT_DIR:
  wubi.tab                      shape-code table: 4 keys per full code, a
                                lone full code is committed at once
  pinyin.tab, .phr, .lx         spelling table with phrases and paging

The entries are a few dozen characters chosen by this project to exercise
the engine (paging, phrases, automatic commit); they are not a dictionary.

Table layout (little-endian): a 416-byte header, then 12-byte items
(key1 u32, key2 u32, ch u16, frequency u16) sorted by (key1, key2).
Keys are packed 6 bits each, the first key in bits 24-29. ch above 0xA1A0 is
a GB character with its lead byte in the low byte; otherwise a phrase number.
Phrase file: int32 count, then PhraseNum int32 boundary offsets (phrase n
runs from offset n to offset n + 1), then the phrase texts.
Association file: int32 phrase numbers.
"""
import struct
import sys
from pathlib import Path

HEADER_SIZE = 416


def gb(text):
    return text.encode("gb2312")


def pack_keys(codes):
    """key1, key2 of a key-value sequence (at most 10 keys)."""
    key1 = key2 = 0
    for i, k in enumerate(codes[:10]):
        if i < 5:
            key1 |= k << (24 - 6 * i)
        else:
            key2 |= k << (24 - 6 * (i - 5))
    return key1, key2


def build_table(ename, cname, selkey, last_full, keys, max_press, max_dup_sel, entries, phrases):
    """entries: list of (key string, text); a text of one GB character is a
    character item, a longer one refers to a phrase in `phrases`."""
    keymap = bytearray(128)
    keyname = bytearray(64)
    for value, ch in enumerate(keys, start=1):
        keymap[ord(ch)] = value
        keyname[value] = ord(ch)
    total_key = len(keys)
    items = []
    for freq, (spell, text) in enumerate(entries):
        codes = [keymap[ord(c)] for c in spell]
        assert all(codes) and len(codes) <= 10, spell
        key1, key2 = pack_keys(codes)
        raw = gb(text)
        if len(raw) == 2:
            ch = raw[0] | (raw[1] << 8)
        else:
            ch = phrases.index(text)
        items.append((key1, key2, ch, 1000 - freq))
    # Stable sort keeps the listed order (most frequent first) within a code.
    items.sort(key=lambda it: (it[0], it[1]))
    key_index = [0] * 64
    for k in range(1, 64):
        first = [i for i, it in enumerate(items) if (it[0] >> 24) & 0x3F >= k]
        key_index[k] = first[0] if first else len(items)
    phrase_num = len(phrases) + 1 if phrases else 0
    header = bytearray()
    header += b"CCEGB\0"
    header += ename.encode("ascii").ljust(24, b"\0")
    header += gb(cname).ljust(16, b"\0")
    header += selkey.encode("ascii").ljust(16, b"\0")
    header += bytes([last_full, 0])
    header += struct.pack("<iiii", total_key, max_press, max_dup_sel, len(items))
    header += bytes(keymap) + bytes(keyname)
    header += struct.pack("<64H", *key_index)
    header += struct.pack("<i", phrase_num)
    header += bytes(12)
    assert len(header) == HEADER_SIZE
    body = b"".join(struct.pack("<IIHH", *it) for it in items)
    return bytes(header) + body


def build_phrases(phrases):
    offsets = [0]
    texts = b""
    for p in phrases:
        texts += gb(p)
        offsets.append(len(texts))
    return struct.pack("<i", len(phrases)) + struct.pack("<%di" % len(offsets), *offsets) + texts


# Shape codes: four keys a full code; short codes list several characters.
WUBI_ENTRIES = [
    ("a", "工"), ("a", "式"), ("aa", "工"), ("aaaa", "工"),
    ("g", "一"), ("ggll", "一"), ("gg", "五"),
    ("k", "中"), ("khk", "中"), ("khkg", "中"),
    ("t", "和"), ("tkg", "和"), ("tkgy", "和"),
    ("y", "主"), ("yy", "文"), ("yygy", "文"), ("yyyy", "言"),
    ("w", "人"), ("wwww", "人"), ("wwwx", "化"), ("wwwx", "们"),
    ("s", "木"), ("ssss", "木"), ("syfy", "机"), ("sgh", "本"),
]

# Spellings: "zhong" pages (more than one page of candidates), phrases under
# "zg" and "zhongguo", and the association list follows the phrases.
PINYIN_PHRASES = ["中国", "中文", "国家", "人民", "工业", "机器人"]
PINYIN_ENTRIES = [
    ("a", "啊"), ("a", "阿"), ("ai", "爱"), ("ai", "哎"), ("ai", "矮"),
    ("ba", "八"), ("ba", "把"), ("ba", "吧"),
    ("guo", "国"), ("guo", "过"), ("guo", "果"), ("guojia", "国家"),
    ("ji", "机"), ("ji", "几"), ("ji", "鸡"), ("jiqiren", "机器人"),
    ("ren", "人"), ("ren", "认"), ("renmin", "人民"),
    ("wen", "文"), ("wen", "问"),
    ("zg", "中国"), ("zhong", "中"), ("zhong", "种"), ("zhong", "重"),
    ("zhong", "钟"), ("zhong", "忠"), ("zhong", "终"), ("zhong", "众"),
    ("zhongguo", "中国"), ("zhongwen", "中文"),
    ("gong", "工"), ("gong", "公"), ("gongye", "工业"),
]
PINYIN_ASSOC = [0, 2, 1, 3]


def main():
    out = Path(sys.argv[1])
    out.mkdir(parents=True, exist_ok=True)
    letters = "abcdefghijklmnopqrstuvwxyz"
    (out / "wubi.tab").write_bytes(build_table(
        "Wubi", "五笔", "12345", 1, letters[:25], 4, 5, WUBI_ENTRIES, []))
    (out / "pinyin.tab").write_bytes(build_table(
        "Pinyin", "拼音", "1234567890", 0, letters, 10, 5, PINYIN_ENTRIES, PINYIN_PHRASES))
    (out / "pinyin.tab.phr").write_bytes(build_phrases(PINYIN_PHRASES))
    (out / "pinyin.tab.lx").write_bytes(struct.pack("<%di" % len(PINYIN_ASSOC), *PINYIN_ASSOC))


if __name__ == "__main__":
    main()
