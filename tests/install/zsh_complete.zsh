# Prints, one a line, what zsh's completion offers for the last word of a command line: an interactive
# zsh on a pseudo-terminal loads the completion function, the line is typed, then Tab.
# Usage: zsh -f zsh_complete.zsh FOLDER LINE (FOLDER holds the completion function _voskgrep).
zmodload zsh/zpty || exit 2
dir=$1 line=$2
zpty z zsh -f -i
zpty -w z "PS1=''; fpath=(${(q)dir} \$fpath); autoload -U compinit; compinit -u -D"
# Every candidate offered is also printed, after a marker the echo of this line cannot show.
zpty -w z "compadd() { local -a __h; builtin compadd -O __h \"\$@\"; print -rl -- \"CA\"\"ND:\"\${^__h[@]}; builtin compadd \"\$@\" }"
zpty -w z "zstyle ':completion:*' menu no; bindkey '^I' complete-word"
zpty -w z 'print "REA""DY"'
zpty -r z out '*READY*' || exit 2
zpty -w -n z "$line"$'\t'
# The candidates, once they come (a key typed during the completion could cut it short).
out=
for i in {1..100}; do
  while zpty -r -t z chunk 2>/dev/null; do out+=$chunk; done
  [[ $out == *CAND:* ]] && break
  sleep 0.1
done
sleep 0.3
while zpty -r -t z chunk 2>/dev/null; do out+=$chunk; done
zpty -w -n z $'\C-u'
zpty -w z 'print "EN""D"'
zpty -r z rest '*END*' || exit 2
out+=$rest
zpty -d z
print -r -- "$out" | tr -d '\r' | grep -ao 'CAND:[^[:space:][:cntrl:]]*' | sed 's/^CAND://' | sort -u
