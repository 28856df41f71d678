# fish completion for quillmoor-tessaly-cli
set -l cmd quillmoor-tessaly-cli
complete -c $cmd -f -a '(__fish_complete_directories)'
complete -c $cmd -l mask -x -d 'File mask: which file names are looked at'
complete -c $cmd -l type -x -a 'filename md5 sha1 publisher description' -d 'What is compared'
complete -c $cmd -l string -x -d 'Search string, with the wildcards * ? [ ]'
complete -c $cmd -l no-recursive -d "Only the folder's own files"
complete -c $cmd -l skip-hidden -d 'Skip hidden files'
complete -c $cmd -l skip-system -d 'Skip files marked as system files'
complete -c $cmd -l no-size-limit -d 'Look at files of any size'
complete -c $cmd -l max-size-mb -x -d 'Skip files bigger than N MiB'
complete -c $cmd -l threads -x -d 'Workers that read files; 0 one per core'
complete -c $cmd -l candidate -d 'Print the compared text, a tab, then the path'
complete -c $cmd -s 0 -l null -d 'End each path with a NUL byte'
complete -c $cmd -l export -r -F -d 'Afterwards append the list to FILE'
complete -c $cmd -l quiet -d 'No status line on the terminal'
complete -c $cmd -s h -l help -d 'Print the options and exit'
complete -c $cmd -l version -d 'Print the version and exit'
