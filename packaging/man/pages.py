#!/usr/bin/env python3
"""The manual pages of revovu, each written once in a small text format, made into roff, into
the bash completion of the revovu command, and into a command tree the tests hold against the
programs' own --help.

Format of a page source:
    .name revovu-sim           the page's name
    .section 1                 its manual section
    .summary one line          what the NAME section says after the dash
    .command revovu daemon     the command line the page describes (its options belong to it)
    # TITLE                    a section
    ## revovu port add         a subsection; one that begins with the program is a command,
                               and the options below it are that command's
    * --to NUMBER              a term of a list; an option term names the option (", " between
      description lines        its spellings) and the kind of value it takes; the lines below,
                               indented by two, describe it
        literal text           a block kept as it is (indented by four)
    paragraph text             **bold**, *italic*; a blank line ends a paragraph
"""

import argparse
import gzip
import json
import re
import sys


class Page:
    def __init__(self):
        self.name = ""
        self.section = ""
        self.summary = ""
        self.command = []
        self.blocks = []  # (kind, content): section, subsection, paragraph, literal, term, break
        self.options = {}  # command path -> list of (spellings, value kind or None)


def parse_option_term(term):
    names, value = [], None
    for spelling in term.split(", "):
        name, _, rest = spelling.partition(" ")
        names.append(name)
        value = rest or value
    return names, value


class PageReader:
    """Reads a page source line by line."""

    DIRECTIVES = ("name", "section", "summary", "command")

    def __init__(self, path):
        self.path = path
        self.page = Page()
        self.command = ()  # the command whose options are being read
        self.term = None  # the term whose description lines may follow

    def read(self):
        with open(self.path, encoding="utf-8") as source:
            for number, line in enumerate(source.read().splitlines(), 1):
                self.line(number, line)
        if not (self.page.name and self.page.section and self.page.summary):
            sys.exit(f"{self.path}: .name, .section and .summary are needed")
        return self.page

    def line(self, number, line):
        if self.term is not None and line.startswith("  ") and not line.startswith("    "):
            self.term[1].append(line.strip())
            return
        self.term = None
        if line.startswith("."):
            self.directive(number, line[1:])
        elif line.startswith("## "):
            self.subsection(line[3:].strip())
        elif line.startswith("# "):
            self.add("section", line[2:].strip())
            self.enter(tuple(self.page.command[1:]))
        elif line.startswith("* "):
            self.list_term(line[2:].strip())
        elif line.startswith("    "):
            self.extend("literal", line[4:])
        elif line.strip():
            self.extend("paragraph", line.strip())
        elif self.page.blocks and self.page.blocks[-1][0] in ("paragraph", "literal"):
            self.add("break", None)

    def directive(self, number, text):
        key, _, value = text.partition(" ")
        if key not in self.DIRECTIVES:
            sys.exit(f"{self.path}:{number}: unknown directive .{key}")
        setattr(self.page, key, value.split() if key == "command" else value)
        self.enter(tuple(self.page.command[1:]))

    def subsection(self, heading):
        self.add("subsection", heading)
        words = heading.split()
        # A heading that begins with the program names a command: "revovu port add".
        if self.page.command and words and words[0] == self.page.command[0]:
            self.enter(tuple(words[1:]))

    def list_term(self, text):
        self.term = (text, [])
        self.add("term", self.term)
        if text.startswith("-"):
            self.page.options[self.command].append(parse_option_term(text))

    def enter(self, command):
        self.command = command
        self.page.options.setdefault(command, [])

    def add(self, kind, content):
        self.page.blocks.append((kind, content))

    def extend(self, kind, line):
        blocks = self.page.blocks
        if blocks and blocks[-1][0] == kind:
            blocks[-1][1].append(line)
        else:
            self.add(kind, [line])


def parse(path):
    return PageReader(path).read()


# roff


def escape(text):
    return text.replace("\\", "\\e")


def literal(text):
    return escape(text).replace("-", "\\-")


def font(code):
    return lambda match: f"\\f{code}" + match.group(1).replace("-", "\\-") + "\\fR"


def inline(lines):
    """The lines of one paragraph or term in roff; a bold or italic span may cross lines."""
    text = escape("\n".join(lines))
    text = re.sub(r"\*\*(.+?)\*\*", font("B"), text, flags=re.S)
    text = re.sub(r"\*(.+?)\*", font("I"), text, flags=re.S)
    return [roff_line(line) for line in text.split("\n")]


def roff_line(text):
    # A line that begins with a dot or an apostrophe would be read as a request.
    return "\\&" + text if text[:1] in (".", "'") else text


def option_term(text):
    names, value = parse_option_term(text)
    rendered = ", ".join("\\fB" + literal(name) + "\\fR" for name in names)
    if value:
        rendered += " \\fI" + literal(value) + "\\fR"
    return rendered


def quoted(text):
    return '"' + escape(text).replace('"', '\\(dq') + '"'


MANUALS = {"1": "User Commands", "8": "System Administration"}


def to_roff(page, version, date):
    out = [
        f".TH {quoted(page.name.upper())} {page.section} {quoted(date)} {quoted(version)} "
        f"{quoted(MANUALS.get(page.section, ''))}",
        ".SH NAME",
        f"{literal(page.name)} \\- {escape(page.summary)}",
    ]
    for kind, content in page.blocks:
        if kind == "section":
            out.append(".SH " + quoted(content.upper()))
        elif kind == "subsection":
            out.append(".SS " + quoted(content))
        elif kind == "paragraph":
            out.append(".PP")
            out.extend(inline(content))
        elif kind == "literal":
            out.extend([".PP", ".RS 4", ".nf"])
            out.extend(roff_line(literal(line)) for line in content)
            out.extend([".fi", ".RE"])
        elif kind == "term":
            text, description = content
            out.append(".TP")
            out.append(option_term(text) if text.startswith("-") else inline([text])[0])
            out.extend(inline(description))
    return "\n".join(out) + "\n"


# the command tree


def command_tree(pages):
    """Every command path with its subcommands, its options and the values they take."""
    tree = {}
    for page in pages:
        for path, options in page.options.items():
            for depth in range(len(path) + 1):
                node = tree.setdefault(" ".join(path[:depth]), {"commands": [], "options": {}})
                if depth < len(path) and path[depth] not in node["commands"]:
                    node["commands"].append(path[depth])
            node = tree[" ".join(path)]
            for names, value in options:
                for name in names:
                    node["options"][name] = value
    for node in tree.values():
        node["commands"].sort()
    return tree


# bash completion

COMPLETION = r"""# bash completion for revovu, made from its manual pages.

_revovu_ports() {
    if [[ -z $1 ]]; then
        compgen -G '/dev/serial/by-id/*'
        compgen -G '/dev/ttyUSB*'
        compgen -G '/dev/ttyACM*'
    else
        compgen -f -- "$1"
    fi
}

_revovu() {
    # Command paths begin with the program: "revovu", "revovu port", "revovu port add".
    local -A commands=(
@COMMANDS@
    )
    local -A options=(
@OPTIONS@
    )
    # The options that take a value, by "command|option", with the kind of value.
    local -A values=(
@VALUES@
    )
    local cur=${COMP_WORDS[COMP_CWORD]} prev=${COMP_WORDS[COMP_CWORD - 1]}
    local path=revovu word i
    for ((i = 1; i < COMP_CWORD; i++)); do
        word=${COMP_WORDS[i]}
        if [[ -n ${values["$path|$word"]+set} ]]; then
            ((i++))
        elif [[ $word != -* && " ${commands[$path]} " == *" $word "* ]]; then
            path+=" $word"
        fi
    done
    COMPREPLY=()
    if [[ -n ${values["$path|$prev"]+set} ]]; then
        case ${values["$path|$prev"]} in
        PORT) mapfile -t COMPREPLY < <(_revovu_ports "$cur") ;;
        FILE | PATH | PROGRAM) compopt -o filenames; mapfile -t COMPREPLY < <(compgen -f -- "$cur") ;;
        esac
    elif [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${options[$path]}" -- "$cur")
    elif [[ -n ${commands[$path]} ]]; then
        mapfile -t COMPREPLY < <(compgen -W "${commands[$path]}" -- "$cur")
    else
        compopt -o filenames
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
    fi
    return 0
}
complete -F _revovu revovu
"""


def bash_word(text):
    return "'" + text.replace("'", "'\\''") + "'"


def to_completion(tree):
    commands, options, values = [], [], []
    for path in sorted(tree):
        node = tree[path]
        key = " ".join(["revovu"] + path.split())
        if node["commands"]:
            commands.append(f"        [{bash_word(key)}]={bash_word(' '.join(node['commands']))}")
        names = ["--help"] + sorted(name for name in node["options"] if name != "--help")
        options.append(f"        [{bash_word(key)}]={bash_word(' '.join(names))}")
        for name, value in sorted(node["options"].items()):
            if value:
                values.append(f"        [{bash_word(key + '|' + name)}]={bash_word(value)}")
    return (
        COMPLETION.replace("@COMMANDS@", "\n".join(commands))
        .replace("@OPTIONS@", "\n".join(options))
        .replace("@VALUES@", "\n".join(values))
    )


def write(path, text):
    data = text.encode("utf-8")
    if path.endswith(".gz"):
        # No name and no time in the header: the same page gives the same file.
        with open(path, "wb") as raw, gzip.GzipFile(
            filename="", mode="wb", fileobj=raw, compresslevel=9, mtime=0
        ) as out:
            out.write(data)
    else:
        with open(path, "wb") as out:
            out.write(data)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    actions = parser.add_subparsers(dest="action", required=True)
    roff = actions.add_parser("roff", help="write the page as roff (gzip for a .gz name)")
    roff.add_argument("source")
    roff.add_argument("output")
    roff.add_argument("--version", required=True)
    roff.add_argument("--date", default="")
    completion = actions.add_parser("completion", help="write the bash completion of revovu")
    completion.add_argument("output")
    completion.add_argument("sources", nargs="+")
    tree = actions.add_parser("tree", help="print the command tree of the pages as JSON")
    tree.add_argument("sources", nargs="+")
    args = parser.parse_args()

    if args.action == "roff":
        write(args.output, to_roff(parse(args.source), args.version, args.date))
    elif args.action == "completion":
        write(args.output, to_completion(command_tree([parse(s) for s in args.sources])))
    else:
        json.dump(command_tree([parse(s) for s in args.sources]), sys.stdout, indent=1)
        sys.stdout.write("\n")


if __name__ == "__main__":
    main()
