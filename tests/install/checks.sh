#!/usr/bin/env bash
# The installed documents pass the checkers of their conventions, and voskgrep's help, manual page and
# bash completion offer the same options; the bash, zsh and fish completions, loaded in their shells,
# complete typed options and values.
set -euo pipefail
build=$1
docs=$build/docs
id=$(basename "$docs"/*.desktop .desktop)
fail=0
check() { # name, command...
  local name=$1
  shift
  local out
  if ! out=$("$@" 2>&1); then
    echo "FAIL $name:"; echo "$out"; fail=1
  fi
}
check desktop-file-validate desktop-file-validate "$docs/$id.desktop"
check appstreamcli appstreamcli validate --no-net "$docs/$id.metainfo.xml"
for page in vosk-find.1 voskgrep.1; do
  # Any warning of the formatter counts (-Tutf8 makes it format, so that they surface).
  warnings=$(LC_ALL=C.UTF-8 man --warnings -l -Tutf8 "$docs/$page" 2>&1 >/dev/null)
  [ -z "$warnings" ] || { echo "FAIL man $page:"; echo "$warnings"; fail=1; }
  LC_ALL=C.UTF-8 MANWIDTH=80 man -l "$docs/$page" 2>/dev/null | grep -q 'SEE ALSO' \
    || { echo "FAIL man $page: no formatted text"; fail=1; }
done
check "bash -n" bash -n "$docs/voskgrep.bash"
check "zsh -n" zsh -n "$docs/_voskgrep"
check "fish --no-execute" fish --no-execute "$docs/voskgrep.fish"

# One table: the options of --help, of the manual page and of the completion are the same.
help_opts=$("$build/voskgrep" --help | grep -oE '^  --[a-z-]+' | tr -d ' ' | sort)
man_opts=$(LC_ALL=C.UTF-8 MANWIDTH=200 man -l "$docs/voskgrep.1" 2>/dev/null | grep -oE '^ +--[a-z-]+' | tr -d ' ' | sort)
comp_opts=$(bash -c 'source "$1"; COMP_WORDS=(voskgrep --); COMP_CWORD=1; _voskgrep; printf "%s\n" "${COMPREPLY[@]}"' _ "$docs/voskgrep.bash" | sort)
[ -n "$help_opts" ] && [ "$help_opts" = "$man_opts" ] && [ "$help_opts" = "$comp_opts" ] \
  || { echo "FAIL options differ:"; diff <(echo "$help_opts") <(echo "$man_opts") || true
       diff <(echo "$help_opts") <(echo "$comp_opts") || true; fail=1; }

# The completion narrows what was typed, and lists the members of a fixed list.
complete_words() { # words... (the last one is being typed)
  bash -c 'source "$1"; shift; COMP_WORDS=(voskgrep "$@"); COMP_CWORD=$#; _voskgrep; echo "${COMPREPLY[*]}"' \
    _ "$docs/voskgrep.bash" "$@"
}
[ "$(complete_words --max-s)" = "--max-size" ] || { echo "FAIL completion of --max-s"; fail=1; }
[ "$(complete_words --attributes h)" = "hidden" ] || { echo "FAIL completion of --attributes h"; fail=1; }
[ -z "$(complete_words --content --m)" ] || { echo "FAIL completion after --content"; fail=1; }

# The zsh and fish completions, loaded in their shells, offer the same: a typed line, then Tab.
zsh_offers() { # line -> the candidates, one a line
  timeout 30 zsh -f "$(dirname "$0")/zsh_complete.zsh" "$docs" "voskgrep $1"
}
fish_offers() { # line -> the candidates, one a line (their descriptions cut off)
  fish --no-config -c 'source $argv[1]; complete -C "voskgrep $argv[2]"' "$docs/voskgrep.fish" "$1" | cut -f1
}
for shell in zsh fish; do
  while IFS='|' read -r typed expected; do
    got=$(${shell}_offers "$typed" | tr '\n' ' ' | sed 's/ $//')
    [ "$got" = "$expected" ] || { echo "FAIL $shell completion of '$typed': '$got', expected '$expected'"; fail=1; }
  done <<'CASES'
--ignore-a|--ignore-accents
--max-s|--max-size
--attributes h|hidden
--return fi|filename
CASES
done
exit $fail
