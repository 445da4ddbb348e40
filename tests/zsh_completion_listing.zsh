# Lists what zsh's completion offers for a command line, as a user sees it after Ctrl-D
# (list-choices), in an interactive zsh on a pseudo-terminal with compinit and no start-up files.
#   zsh -f zsh_completion_listing.zsh 'COMMAND LINE' COMPLETION_FOLDER
zmodload zsh/zpty || exit 3
zmodload zsh/datetime || exit 3
zpty listing 'TERM=dumb zsh -f -i' || exit 3
zpty -w listing "PROMPT='> '; fpath=(${(q)2} \$fpath); autoload -U compinit; compinit -u -D; compdef _packview packview; print RE''ADY"
zpty -r listing ignored '*READY*' || exit 3
# Typed before the line editor has drawn its prompt, the line would be echoed raw and not listed.
zpty -r listing ignored '*> ' || exit 3
zpty -n -w listing "$1"$'\C-d'
# zsh skips a listing when more input is already waiting, so wait until the line is drawn again
# below the list (or 30 s: nothing to list) before typing more.
out=''
deadline=$((EPOCHREALTIME + 30))
while [[ $out != *"$1"*$'\n'*"$1"* ]] && ((EPOCHREALTIME < deadline)); do
    zpty -r -t listing chunk && out+=$chunk || sleep 0.05
done
# The marker's typed form (DO''NE) differs from its output, so the read below ends at the output.
zpty -w listing $'\C-u'"print DO''NE"
zpty -r listing rest '*DONE*' || exit 3
zpty -d listing
# The first prompt was read above; it goes back in front of the line it began.
print -r -- "> $out$rest"
