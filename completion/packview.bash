# bash completion for packview. It offers the options, the --color modes, the --to kinds and the
# --font-width widths, folders after --snapshots, and files and folders where a file or a pack (a
# folder, an archive or one art file) is expected.

_packview()
{
    local cur=${COMP_WORDS[COMP_CWORD]}
    local prev=${COMP_WORDS[COMP_CWORD-1]}
    local options='--color= --headless --window --keys --snapshots --font-width --columns --aspect --scale --thumbnail --font --list-fonts --crt-aspect --dos-memory --match --open --render --site --to -o --output -j --jobs --quiet --sync --play --at --baud --info --list --json --help --version'
    local colour_modes='auto truecolor 256 16'
    local render_kinds='bin utf8 png gif'
    local font_widths='8 9'

    # bash splits "--color=MODE" at the "=" (COMP_WORDBREAKS): the option is then two words back
    # and the value after an "=" word.
    if [[ $cur == = ]]; then
        cur=''
    elif [[ $prev == = ]] && ((COMP_CWORD >= 2)); then
        prev=${COMP_WORDS[COMP_CWORD-2]}
    elif [[ $cur == --*=* ]]; then
        prev=${cur%%=*}
        cur=${cur#*=}
    fi

    COMPREPLY=()
    # After "--" every word is the pack.
    local i
    for ((i = 1; i < COMP_CWORD; i++)); do
        if [[ ${COMP_WORDS[i]} == -- ]]; then
            compopt -o filenames 2>/dev/null
            mapfile -t COMPREPLY < <(compgen -f -- "$cur")
            return
        fi
    done

    case $prev in
    --color)
        mapfile -t COMPREPLY < <(compgen -W "$colour_modes" -- "$cur")
        return
        ;;
    --to)
        mapfile -t COMPREPLY < <(compgen -W "$render_kinds" -- "$cur")
        return
        ;;
    --font-width)
        mapfile -t COMPREPLY < <(compgen -W "$font_widths" -- "$cur")
        return
        ;;
    --aspect)
        mapfile -t COMPREPLY < <(compgen -W "auto square crt" -- "$cur")
        return
        ;;
    --snapshots)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -d -- "$cur")
        return
        ;;
    --render | --site | -o | --output | --info)
        compopt -o filenames 2>/dev/null
        mapfile -t COMPREPLY < <(compgen -f -- "$cur")
        return
        ;;
    --keys | --dos-memory | --match | --open | --columns | --scale | --thumbnail | -j | --jobs | --at | --baud | --font)
        return
        ;;
    esac

    if [[ $cur == -* ]]; then
        mapfile -t COMPREPLY < <(compgen -W "$options" -- "$cur")
        # An option that takes its value after "=" gets no space behind it.
        [[ ${#COMPREPLY[@]} -eq 1 && ${COMPREPLY[0]} == *= ]] && compopt -o nospace 2>/dev/null
        return
    fi

    # The pack: a folder or a file.
    compopt -o filenames 2>/dev/null
    mapfile -t COMPREPLY < <(compgen -f -- "$cur")
} &&
    complete -F _packview packview
