# Completes a command line in a real interactive zsh, on a pseudo-terminal,
# and prints the matches it found, joined by commas.
#
#   zsh -f zsh_complete.zsh FUNCTION_DIR 'qhint mi'
#
# compadd is wrapped to collect the matches that the completion function
# offers for the word (after zsh's own matching against what was typed);
# a post-completion hook prints them between markers.
zmodload zsh/zpty
zpty z zsh -f -i
zpty -w z "PS1='' PROMPT='' RPROMPT=''"
zpty -w z "fpath=(${(q)1} \$fpath); autoload -Uz compinit; compinit -u -D"
zpty -w z 'typeset -ga hits; compadd () { local -a h; builtin compadd -A h "$@"; hits+=($h) }'
zpty -w z 'report () { print -rn -- "{{""{${(j:,:)hits}}""}}" }; comppostfuncs=(report)'
zpty -w z 'bindkey "^I" complete-word'
zpty -w -n z "$2"$'\t'
local out line i
for i in {1..100}; do
  while zpty -r -t z line; do out+=$line; done
  [[ $out == *'}}}'* ]] && break
  sleep 0.1
done
zpty -d z
out=${out##*'{{{'}
print -r -- ${out%%'}}}'*}
