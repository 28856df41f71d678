#!/usr/bin/env bash
# Runs deploy/ansible/sweep.yml with ansible-playbook against hosts on this machine: five
# reached with the local connection (two sweeps with matches, one without, one whose folder
# does not exist, one whose program cannot be copied), one reached over real SSH where an
# SSH server can be started (in a network namespace of its own where the system allows,
# else on the loopback address), and one that cannot be reached. First with --check, which
# must change nothing; then for real: the merged file must hold exactly the planted matches
# under the right host names, the report must give each host's outcome, and the play's
# recap must fail the hosts whose sweep failed and name the unreachable one.
#   sweep_playbook_test.sh CLI SOURCE_DIR
# Exit 77 (a skip) with a message where ansible-playbook is not installed.
set -euo pipefail
cli=$1 source=$2
playbook=$source/deploy/ansible/sweep.yml

fail() { echo "FAIL: $*"; exit 1; }
command -v ansible-playbook >/dev/null || { echo "skipped: ansible-playbook is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

work=$(mktemp -d)
namespace="" sshd_pid=""
cleanup() {
  [ -z "$sshd_pid" ] || kill "$sshd_pid" 2>/dev/null || true
  [ -z "$namespace" ] || ip netns delete "$namespace" 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

# --- The hosts' folders and the list ------------------------------------------------------
plant() {  # FILE CONTENT
  mkdir -p "$(dirname "$1")"
  printf '%s\n' "$2" >"$1"
}
trees=$work/trees
plant "$trees/alpha/bin/dropper" "listed one"
plant "$trees/alpha/notes.txt" "not listed"
plant "$trees/bravo/payload.so" "listed two"
plant "$trees/bravo/deep/nested/dropper-copy" "listed one"
plant "$trees/bravo/readme" "not listed either"
plant "$trees/charlie/clean" "nothing of note"
plant "$trees/foxtrot/srv/implant" "listed three"
list=$work/digests.txt
{
  echo "# known bad"
  printf 'listed one\n' | sha256sum | sed 's/-$/dropper/'
  printf 'listed two\n' | md5sum | sed 's/-$/payload/'
  printf 'listed three\n' | sha1sum | sed 's/-$/implant/'
} >"$list"

# --- The inventory: golf fails before its sweep, as its program cannot be copied ------------------------------------------------------------------------
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
inventory=$work/inventory.ini
{
  echo "[sweep]"
  for host in alpha bravo charlie; do
    echo "$host ansible_connection=local tessaly_sweep_folder=$trees/$host"
  done
  echo "echo ansible_connection=local tessaly_sweep_folder=$trees/missing"
  echo "golf ansible_connection=local tessaly_sweep_folder=$trees/charlie tessaly_sweep_binary=$work/no-such-program"
  echo "delta ansible_connection=ssh ansible_host=127.0.0.1 ansible_port=$closed_port ansible_user=root"
} >"$inventory"

# --- One host over SSH, where an SSH server can be started --------------------------------
ssh_host=""
start_sshd() {  # ADDRESS [NAMESPACE]: sshd for root with a key made here, on port 22 or a free one
  local address=$1 port=22 run=()
  if [ -n "${2:-}" ]; then
    run=(ip netns exec "$2")
  else
    port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
  fi
  rm -rf "$work/ssh"
  mkdir -p "$work/ssh" /run/sshd
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/host_key"
  ssh-keygen -q -t ed25519 -N '' -f "$work/ssh/client_key"
  cp "$work/ssh/client_key.pub" "$work/ssh/authorized_keys"
  cat >"$work/ssh/sshd_config" <<CONFIG
ListenAddress $address:$port
HostKey $work/ssh/host_key
AuthorizedKeysFile $work/ssh/authorized_keys
PidFile $work/ssh/sshd.pid
PermitRootLogin prohibit-password
PasswordAuthentication no
KbdInteractiveAuthentication no
UsePAM no
StrictModes no
Subsystem sftp /usr/lib/openssh/sftp-server
CONFIG
  "${run[@]}" /usr/sbin/sshd -f "$work/ssh/sshd_config" -E "$work/ssh/sshd.log" || return 1
  for _ in $(seq 50); do
    [ -s "$work/ssh/sshd.pid" ] && break
    sleep 0.1
  done
  sshd_pid=$(cat "$work/ssh/sshd.pid" 2>/dev/null) || return 1
  echo "foxtrot ansible_connection=ssh ansible_host=$address ansible_port=$port ansible_user=root" \
       "ansible_ssh_private_key_file=$work/ssh/client_key tessaly_sweep_folder=$trees/foxtrot" \
       >>"$inventory"
  ssh_host=foxtrot
}
if ! command -v /usr/sbin/sshd >/dev/null || ! command -v ssh >/dev/null; then
  echo "note: no SSH server or client installed; no host is reached over SSH"
else
  # A network namespace joined to this one by a pair of virtual links, with link-local
  # addresses that lead nowhere else: a /30 of its own per process, so that two runs at
  # once do not meet.
  candidate=tsweep$$
  slot=$(($$ % (254 * 64)))
  subnet=169.254.$((1 + slot / 64)).$((slot % 64 * 4))
  near=${subnet%.*}.$((${subnet##*.} + 1)) far=${subnet%.*}.$((${subnet##*.} + 2))
  if ip netns add "$candidate" 2>/dev/null; then
    namespace=$candidate
    if ip link add "${namespace}a" type veth peer name "${namespace}b" &&
      ip link set "${namespace}b" netns "$namespace" &&
      ip addr add "$near/30" dev "${namespace}a" && ip link set "${namespace}a" up &&
      ip -n "$namespace" addr add "$far/30" dev "${namespace}b" &&
      ip -n "$namespace" link set "${namespace}b" up && ip -n "$namespace" link set lo up &&
      start_sshd "$far" "$namespace"; then
      echo "note: foxtrot is reached over SSH at $far in network namespace $namespace"
    fi
  fi
  if [ -z "$ssh_host" ]; then
    echo "note: no network namespace could be made here; foxtrot is reached over SSH on 127.0.0.1"
    start_sshd 127.0.0.1 || echo "note: the SSH server did not start; no host is reached over SSH"
  fi
fi
{
  echo "[all:vars]"
  echo "ansible_python_interpreter=/usr/bin/python3"
  echo "tessaly_sweep_install=binary"
  echo "tessaly_sweep_binary=$cli"
  echo "tessaly_sweep_work_folder=$work/remote/{{ inventory_hostname }}"
} >>"$inventory"

# --- Ansible's own state stays in the test's folder ---------------------------------------
export ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp \
  ANSIBLE_REMOTE_TEMP=$work/ansible/remote-tmp ANSIBLE_RETRY_FILES_ENABLED=False \
  ANSIBLE_NOCOLOR=1 ANSIBLE_HOST_KEY_CHECKING=False ANSIBLE_FORKS=6 ANSIBLE_PIPELINING=True \
  ANSIBLE_SSH_ARGS="-o ControlMaster=no -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o ConnectTimeout=10"
cd "$work"
results=$work/results
sweep() {  # OUTPUT [ansible-playbook options]: the exit status in $status
  local output=$1
  shift
  status=0
  ansible-playbook -i "$inventory" "$playbook" -e "tessaly_sweep_digest_list=$list" \
    -e "tessaly_sweep_results=$results" "$@" >"$output" 2>&1 || status=$?
}
recap_of() {  # OUTPUT HOST: the host's line of the play's recap
  sed -n '/^PLAY RECAP/,$p' "$1" | grep "^$2 " || true
}
snapshot() {  # the hosts' folders and work folders as they stand
  find "$trees" -printf '%p %s %T@ %m\n' | sort
  [ ! -e "$work/remote" ] || find "$work/remote" -printf '%p %s %T@ %m\n' | sort
}

# --- With --check nothing changes on the hosts --------------------------------------------
before=$(snapshot)
sweep "$work/check.log" --check
cat "$work/check.log"
[ "$status" -ne 0 ] || fail "--check: an unreachable host must make the run's status non-zero"
[ "$(snapshot)" = "$before" ] || fail "--check changed the hosts' folders"
[ ! -e "$work/remote" ] || fail "--check made a work folder on a host"
[ ! -e "$results" ] || fail "--check wrote results"
grep -q 'unreachable=1' <<<"$(recap_of "$work/check.log" delta)" || fail "--check: delta not unreachable"

# --- The sweep ----------------------------------------------------------------------------
sweep "$work/sweep.log"
cat "$work/sweep.log"
# A failed and an unreachable host: ansible-playbook's status is not 0 (2 or 4).
[ "$status" -ne 0 ] || fail "ansible-playbook ended with 0 after a failed and an unreachable host"

expected_hosts="alpha bravo charlie echo golf delta${ssh_host:+ $ssh_host}"
for host in $expected_hosts; do
  line=$(recap_of "$work/sweep.log" "$host")
  [ -n "$line" ] || fail "no recap line for $host"
  case $host in
    delta) want_unreachable=1 want_failed=0 ;;
    echo | golf) want_unreachable=0 want_failed=1 ;;
    *) want_unreachable=0 want_failed=0 ;;
  esac
  grep -q "unreachable=$want_unreachable " <<<"$line" && grep -q "failed=$want_failed " <<<"$line" ||
    fail "recap of $host: $line"
done
[ ! -e "$work/remote" ] || [ -z "$(ls -A "$work/remote")" ] || fail "work folders left on the hosts"

python3 - "$results" "$trees" "$list" "$ssh_host" <<'CHECK'
import json, sys
results, trees, digest_list, ssh_host = sys.argv[1:]

def fail(message):
    sys.exit("FAIL: " + message)

expected = {
    ("alpha", f"{trees}/alpha/bin/dropper"),
    ("bravo", f"{trees}/bravo/payload.so"),
    ("bravo", f"{trees}/bravo/deep/nested/dropper-copy"),
}
if ssh_host:
    expected.add((ssh_host, f"{trees}/foxtrot/srv/implant"))
with open(f"{results}/sweep.jsonl", encoding="utf-8") as stream:
    records = [json.loads(line) for line in stream]
matches = [record for record in records if record.get("type") != "summary"]
summaries = {record["host"]: record for record in records if record.get("type") == "summary"}
found = {(record["host"], record["path"]) for record in matches}
if found != expected or len(matches) != len(expected):
    fail(f"merged matches {sorted(found)} ({len(matches)} lines), expected {sorted(expected)}")
for record in records:
    if next(iter(record)) != "host":
        fail(f"host is not the first field: {record}")
for record in matches:
    if "matched" not in record:
        fail(f"the command line's own fields are lost: {record}")
# Each host whose sweep ran to its end closes with the command line's summary.
for host in ["alpha", "bravo", "charlie"] + ([ssh_host] if ssh_host else []):
    if summaries.get(host, {}).get("complete") is not True:
        fail(f"{host} has no summary that says complete: {summaries.get(host)}")

want = {
    "alpha": ("swept", 0, 1, True),
    "bravo": ("swept", 0, 2, True),
    "charlie": ("swept", 1, 0, True),
    "echo": ("swept", 2, 0, False),
    "golf": ("failed", None, None, False),
    "delta": ("unreachable", None, None, False),
}
if ssh_host:
    want[ssh_host] = ("swept", 0, 1, True)
with open(f"{results}/report.json", encoding="utf-8") as stream:
    report = {entry["host"]: entry for entry in json.load(stream)}
if set(report) != set(want):
    fail(f"report names {sorted(report)}, expected {sorted(want)}")
for host, (outcome, status, matches, complete) in want.items():
    got = report[host]
    if (got["outcome"], got["exit_status"], got["matches"], got["complete"]) != (
            outcome, status, matches, complete):
        fail(f"report of {host}: {got}")
if not report["golf"].get("error", "").startswith("Copy the command line: "):
    fail(f"golf's failed step is not named: {report['golf']}")
CHECK
grep -q 'delta: unreachable' "$work/sweep.log" || fail "the printed report does not name delta unreachable"
grep -q 'echo: 0 matches, not complete, 1 message, exit status 2 (failed): .*cannot search .*No such file or directory' "$work/sweep.log" ||
  fail "the printed report does not give echo's failure"
echo "sweep playbook ok (hosts: $expected_hosts)"
