# SPDX-License-Identifier: MIT
# bash completion for d88extract, d88info, d88put and d88new: their options,
# folders after -C, media after --media, and image files elsewhere.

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
    COMPREPLY=($(compgen -W '--tracks --json --dump= --dump-entry= -h --help
      --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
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
      --output= --backup --only= --exclude= -n --dry-run -q --quiet --json
      --sector= --pad --ignore-write-protect -h --help --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

_d88new() {
  local cur prev
  cur=${COMP_WORDS[COMP_CWORD]}
  prev=${COMP_WORDS[COMP_CWORD - 1]}
  # bash splits --media=2D at the '=' into three words.
  if [[ $prev == = && ${COMP_WORDS[COMP_CWORD - 2]-} == --media ]]; then
    prev=--media
  fi
  case $prev in
    --media)
      # The media d88new makes, as its help names them: "2D (...) or ...".
      local media
      media=$(LC_ALL=C "${COMP_WORDS[0]}" --help 2>/dev/null |
        sed -n 's/^ *--media=MEDIA  //p' | grep -o '[^ ]* (' | tr -d ' (')
      COMPREPLY=($(compgen -W "$media" -- "${cur#=}"))
      return
      ;;
    --tracks | --name)
      return
      ;;
  esac
  if [[ $cur == -* ]]; then
    COMPREPLY=($(compgen -W '--media= --tracks= --name= --force -h --help
      --version' -- "$cur"))
    [[ ${COMPREPLY-} == *= ]] && compopt -o nospace
    return
  fi
  COMPREPLY=($(compgen -f -- "$cur"))
}

complete -o filenames -F _d88extract d88extract
complete -o filenames -F _d88info d88info
complete -o filenames -F _d88put d88put
complete -o filenames -F _d88new d88new
