# bash completion for quillmoor-tessaly-cli
_quillmoor_tessaly_cli() {
  local current=${COMP_WORDS[COMP_CWORD]}
  local previous=${COMP_WORDS[COMP_CWORD-1]}
  local options="--mask --type --string --digest-list --yara --yara-timeout --trust-store --signature --no-recursive --skip-hidden --hidden-folders
    --skip-system --no-size-limit --max-size-mb --changed-within --changed-before --time --exclude
    --exclude-from --min-size --max-size --min-depth --max-depth --threads --low-priority --candidate --format -0 --null
    --export --quiet --summary -h --help --version"

  # --option=value: complete the value
  if [[ $current == --*=* ]]; then
    previous=${current%%=*}
    current=${current#*=}
  fi
  case $previous in
    --type)
      mapfile -t COMPREPLY < <(compgen -W "filename md5 sha1 sha256 sha512 publisher description signer yara" -- "$current")
      return ;;
    --signature)
      # a comma-separated list: the outcome after the last comma
      local done=
      [[ $current == *,* ]] && done=${current%,*},
      mapfile -t COMPREPLY < <(compgen -P "$done" -W "unsigned malformed bad-digest bad-signature
        valid trusted untrusted" -- "${current##*,}")
      return ;;
    --format)
      mapfile -t COMPREPLY < <(compgen -W "text json" -- "$current")
      return ;;
    --time)
      mapfile -t COMPREPLY < <(compgen -W "modified changed born accessed" -- "$current")
      return ;;
    --export | --digest-list | --trust-store | --yara | --exclude-from)
      mapfile -t COMPREPLY < <(compgen -f -- "$current")
      return ;;
    --mask | --string | --max-size-mb | --threads | --yara-timeout | --changed-within | \
      --changed-before | --exclude | --min-size | --max-size | --min-depth | --max-depth)
      COMPREPLY=()
      return ;;
  esac
  if [[ $current == -* ]]; then
    mapfile -t COMPREPLY < <(compgen -W "$options" -- "$current")
  else
    mapfile -t COMPREPLY < <(compgen -d -- "$current")
  fi
}
complete -o filenames -F _quillmoor_tessaly_cli quillmoor-tessaly-cli
