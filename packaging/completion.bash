# SPDX-License-Identifier: MIT
# bash completion for d88extract, d88info and d88put: their options, folders
# after -C, and image files elsewhere.

_d88extract() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    -C | --directory)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --only | --exclude)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-C --directory= --only= --exclude= -t --test
      -O --to-stdout -k --keep-old-files -q --quiet -h --help --version' \
      -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

_d88info() {
  local cur
  cur=${COMP_WORDS[COMP_CWORD]}
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--tracks --json -h --help --version' -- "$cur"))
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

_d88put() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  case $prev in
    -C | --directory)
      COMPREPLY=($(compgen -d -- "$cur"))
      return
      ;;
    --add | -o | --output)
      COMPREPLY=($(compgen -f -- "$cur"))
      return
      ;;
    --only | --exclude | --delete | --rename)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '-C --directory= --add= --delete= --rename= -o
      --output= --backup --only= --exclude= -n --dry-run
      --ignore-write-protect -h --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _d88extract d88extract
complete -o filenames -F _d88info d88info
complete -o filenames -F _d88put d88put
