# Lists what zsh's completion offers for a command line, as a user sees it after Ctrl-D
# (list-choices), in an interactive zsh on a pseudo-terminal with compinit and no start-up files.
#   zsh -f zsh_completion_listing.zsh 'COMMAND LINE' COMPLETION_FOLDER
zmodload zsh/zpty || exit 3
zpty listing 'TERM=dumb zsh -f -i' || exit 3
zpty -w listing "PROMPT='> '; fpath=(${(q)2} \$fpath); autoload -U compinit; compinit -u -D; compdef _packview packview; print RE''ADY"
zpty -r listing ignored '*READY*' || exit 3
zpty -n -w listing "$1"$'\C-d'
# The marker's typed form (DO''NE) differs from its output, so the read below ends at the output.
zpty -w listing $'\C-u'"print DO''NE"
zpty -r listing out '*DONE*' || exit 3
zpty -d listing
print -r -- "$out"
