# fish completion for quillmoor-tessaly-cli
set -l cmd quillmoor-tessaly-cli
complete -c $cmd -f -a '(__fish_complete_directories)'
complete -c $cmd -l mask -x -d 'File mask: which file names are looked at'
complete -c $cmd -l type -x -a 'filename md5 sha1 sha256 sha512 publisher description signer yara' -d 'What is compared'
complete -c $cmd -l string -x -d 'Search string, with the wildcards * ? [ ]'
complete -c $cmd -l digest-list -r -F -d 'The files whose digest is on the list in FILE'
complete -c $cmd -l yara -r -F -d 'YARA rules: a source file, a folder of .yar/.yara files or compiled rules'
complete -c $cmd -l yara-timeout -x -d "Give up a file's scan after N seconds (default 60)"
complete -c $cmd -l trust-store -r -F -d "PEM certificates a signer's chain must reach to be trusted"
complete -c $cmd -l signature -x -a '(__fish_complete_list , "string split \" \" \"unsigned malformed bad-digest bad-signature valid trusted untrusted\"")' -d 'Only programs whose signature ends so (comma-separated)'
complete -c $cmd -l no-recursive -d "Only the folder's own files"
complete -c $cmd -l skip-hidden -d 'Skip hidden files'
complete -c $cmd -l hidden-folders -d 'Enter hidden folders too'
complete -c $cmd -l skip-system -d 'Skip files marked as system files'
complete -c $cmd -l no-size-limit -d 'Look at files of any size'
complete -c $cmd -l max-size-mb -x -d 'Skip files bigger than N MiB'
complete -c $cmd -l threads -x -d 'Workers that read files, 0 to 8; 0 one per core'
complete -c $cmd -l low-priority -d 'Run at the lowest processor and I/O priority'
complete -c $cmd -l candidate -d 'Print the compared text, a tab, then the path'
complete -c $cmd -l format -x -a 'text json' -d 'How each match is printed'
complete -c $cmd -s 0 -l null -d 'End each path with a NUL byte'
complete -c $cmd -l export -r -F -d 'Afterwards append the list to FILE'
complete -c $cmd -l quiet -d 'No status line on the terminal'
complete -c $cmd -l summary -d 'A closing line: what was read, left out, and whether complete'
complete -c $cmd -s h -l help -d 'Print the options and exit'
complete -c $cmd -l version -d 'Print the version and exit'
