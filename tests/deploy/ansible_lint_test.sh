#!/usr/bin/env bash
# ansible-lint over the sweep's playbook and role, offline, with its caches in a folder of
# its own. Exit 77 (a skip) with a message where ansible-lint is not installed.
#   ansible_lint_test.sh SOURCE_DIR
set -euo pipefail
source=$1
command -v ansible-lint >/dev/null || { echo "skipped: ansible-lint is not installed"; exit 77; }
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
cd "$source/deploy/ansible"
HOME=$home XDG_CACHE_HOME=$home/cache ANSIBLE_HOME=$home/ansible NO_COLOR=1 \
  ansible-lint --offline --nocolor sweep.yml roles/tessaly_sweep
