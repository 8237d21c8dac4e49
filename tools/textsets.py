"""Where the assets live and how to read the text of a localisation file."""
import pathlib

TOOLS = pathlib.Path(__file__).resolve().parent
ASSETS = TOOLS.parent / "assets"
LANGUAGES = ["en", "ja", "zh-Hans", "zh-Hant"]


def strings_path(lang: str) -> pathlib.Path:
    return ASSETS / (lang + ".lproj") / "Localizable.strings"


def strings_entries(lang: str) -> dict:
    """Key to text, read the way the game reads the file: entries end at ';', key and text are
    split at '=', and quotes and white space around them are dropped."""
    junk = " \t\v\r\n\"'"
    table = {}
    for entry in strings_path(lang).read_text(encoding="utf-8").split(";"):
        parts = entry.split("=")
        if len(parts) < 2:
            continue
        key, text = parts[0].strip(junk), parts[1].strip(junk)
        if key and text and key not in table:
            table[key] = text
    return table


def strings_text(lang: str) -> str:
    return "".join(strings_entries(lang).values())
