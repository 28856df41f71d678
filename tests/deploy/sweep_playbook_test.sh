#!/usr/bin/env bash
# Runs deploy/ansible/sweep.yml with ansible-playbook against hosts on this machine: hosts
# reached with the local connection (sweeps with matches, one without, one whose folder
# does not exist, one whose program cannot be copied, one that runs out of time, one whose
# given work folder another user owns, and a second inventory name for the same machine),
# one reached over real SSH where an SSH server can be started (in a network namespace of
# its own where the system allows, else on the loopback address), and one that cannot be
# reached. An ordinary user of the hosts has prepared the temporary folder beforehand with
# folders and links named as the role's files, pointing at a root-owned file.
#
# First with --check, which must change nothing; then for real, with relative paths taken
# from the folder the run starts in: the merged file must hold exactly the planted matches
# under the right host names, each line with the run's and the host's identity; the report
# must give each host's outcome; the play's recap must fail the hosts whose sweep failed;
# the root-owned file must be whole. Last, a run limited to one host merges that host alone
# into a results folder of its own.
#   sweep_playbook_test.sh CLI SOURCE_DIR
# Exit 77 (a skip) with a message where ansible-playbook is not installed.
set -euo pipefail
cli=$1 source=$2
playbook=$source/deploy/ansible/sweep.yml

fail() { echo "FAIL: $*"; exit 1; }
command -v ansible-playbook >/dev/null || { echo "skipped: ansible-playbook is not installed"; exit 77; }
command -v python3 >/dev/null || { echo "skipped: python3 is not installed"; exit 77; }

work=$(mktemp -d)
# The hosts' ordinary user below reaches the hosts' temporary folder through it.
chmod 0711 "$work"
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
plant "$trees/hotel/var/second-name" "listed two"
list=$work/digests.txt
{
  echo "# known bad"
  printf 'listed one\n' | sha256sum | sed 's/-$/dropper/'
  printf 'listed two\n' | md5sum | sed 's/-$/payload/'
  printf 'listed three\n' | sha1sum | sed 's/-$/implant/'
} >"$list"

# --- What an ordinary user of the hosts prepared beforehand ---------------------------------
# The hosts' temporary folder is world-writable, as /tmp is. In it, and as the work folder
# given for kilo, an ordinary user made folders under the names a sweep tool might use,
# holding links named as every file the role writes, to a file only root may write.
host_temp=$work/host-temp
mkdir -m 1777 "$host_temp"
canary=$work/root-owned
printf 'root-owned content\n' >"$canary"
chmod 0644 "$canary"
canary_sum=$(sha256sum <"$canary")
as_user=(setpriv --reuid=65534 --regid=65534 --clear-groups)
prepared=""
if "${as_user[@]}" true 2>/dev/null; then
  for folder in quillmoor-tessaly-sweep quillmoor-tessaly-sweep.0 kilo-work; do
    "${as_user[@]}" mkdir -m 0777 "$host_temp/$folder"
    for name in messages.txt matches.jsonl digest-list quillmoor-tessaly-cli; do
      "${as_user[@]}" ln -s "$canary" "$host_temp/$folder/$name"
    done
  done
  prepared=yes
else
  echo "note: setpriv cannot run as another user here; no folder is prepared by another user"
fi

# --- A program that runs until it is interrupted, for the time bound -----------------------
slow=$work/slow-sweep
cat >"$slow" <<'SLOW'
#!/bin/sh
[ "$1" = --version ] && { echo "slow-sweep 0"; exit 0; }
trap 'echo "{\"type\": \"summary\", \"complete\": false, \"stopped\": true}"; exit 130' INT
echo '{"path": "/found/before/the/bound", "matched": "00"}'
while :; do sleep 1; done
SLOW
chmod 0755 "$slow"

# --- The inventory ------------------------------------------------------------------------
closed_port=$(python3 -c 'import socket; s = socket.socket(); s.bind(("127.0.0.1", 0)); print(s.getsockname()[1])')
inventory=$work/inventory.ini
{
  echo "[sweep]"
  for host in alpha bravo charlie; do
    echo "$host ansible_connection=local tessaly_sweep_folder=$trees/$host"
  done
  echo "echo ansible_connection=local tessaly_sweep_folder=$trees/missing"
  # A second inventory name for the machine of alpha, sweeping a folder of its own.
  echo "hotel ansible_connection=local tessaly_sweep_folder=$trees/hotel"
  echo "juliet ansible_connection=local tessaly_sweep_folder=$trees/charlie tessaly_sweep_binary=$slow tessaly_sweep_timeout=2 tessaly_sweep_poll_interval=1"
  [ -z "$prepared" ] ||
    echo "kilo ansible_connection=local tessaly_sweep_folder=$trees/alpha tessaly_sweep_work_folder=$host_temp/kilo-work"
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
  # Relative to the folder the run starts in (the test's folder).
  echo "tessaly_sweep_binary=bin/quillmoor-tessaly-cli"
} >>"$inventory"
mkdir "$work/bin"
cp "$cli" "$work/bin/quillmoor-tessaly-cli"

# --- Ansible's own state stays in the test's folder ---------------------------------------
export TMPDIR=$host_temp
export ANSIBLE_HOME=$work/ansible ANSIBLE_LOCAL_TEMP=$work/ansible/tmp \
  ANSIBLE_REMOTE_TEMP=$work/ansible/remote-tmp ANSIBLE_ASYNC_DIR=$work/ansible/async \
  ANSIBLE_RETRY_FILES_ENABLED=False \
  ANSIBLE_NOCOLOR=1 ANSIBLE_HOST_KEY_CHECKING=False ANSIBLE_FORKS=6 ANSIBLE_PIPELINING=True \
  ANSIBLE_SSH_ARGS="-o ControlMaster=no -o UserKnownHostsFile=/dev/null -o StrictHostKeyChecking=no -o ConnectTimeout=10"
cd "$work"
results=$work/results
sweep() {  # OUTPUT [ansible-playbook options]: the exit status in $status
  local output=$1
  shift
  status=0
  ansible-playbook -i "$inventory" "$playbook" -e "tessaly_sweep_digest_list=digests.txt" \
    -e "tessaly_sweep_results=results" "$@" >"$output" 2>&1 || status=$?
}
recap_of() {  # OUTPUT HOST: the host's line of the play's recap
  sed -n '/^PLAY RECAP/,$p' "$1" | grep "^$2 " || true
}
snapshot() {  # the hosts' folders and what their temporary folder holds, as they stand
  # (Ansible's own modules come and go in the temporary folder, which changes its time.)
  find "$trees" "$host_temp" -mindepth 1 -printf '%p %s %T@ %m\n' | sort
}
canary_whole() {
  [ "$(sha256sum <"$canary")" = "$canary_sum" ] || fail "$1: the root-owned file was changed"
}

# --- With --check nothing changes on the hosts --------------------------------------------
before=$(snapshot)
sweep "$work/check.log" --check
cat "$work/check.log"
[ "$status" -ne 0 ] || fail "--check: an unreachable host must make the run's status non-zero"
[ "$(snapshot)" = "$before" ] || fail "--check changed the hosts' folders: $(diff <(echo "$before") <(snapshot))"
[ ! -e "$results" ] || fail "--check wrote results"
grep -q 'failed=1' <<<"$(recap_of "$work/check.log" delta)" || fail "--check: delta not failed"
grep -q 'unreachable: ' "$work/check.log" || fail "--check: no reason given for delta"
canary_whole "--check"

# --- An input that is missing stops the run before any host is touched ---------------------
# The list, and golf's program: each named in one message, from the run's folder.
{
  echo "[sweep]"
  echo "golf ansible_connection=local tessaly_sweep_folder=$trees/charlie tessaly_sweep_binary=no-such-program"
  cat "$inventory"
} >"$work/inventory-missing.ini"
status=0
ansible-playbook -i "$work/inventory-missing.ini" "$playbook" -e tessaly_sweep_digest_list=no-such-list \
  -e tessaly_sweep_results=results >"$work/missing.log" 2>&1 || status=$?
[ "$status" -ne 0 ] || fail "a missing digest list did not fail the run"
grep -F "no such file: $work/no-such-list; no such file: $work/no-such-program" "$work/missing.log" ||
  { cat "$work/missing.log"; fail "the missing inputs are not named from the run's folder"; }
! grep -q 'TASK \[tessaly_sweep : Read the host' "$work/missing.log" ||
  fail "a host was touched although an input was missing"
[ "$(snapshot)" = "$before" ] || fail "a run with a missing input changed the hosts' folders"

# --- The sweep ----------------------------------------------------------------------------
sweep "$work/sweep.log"
cat "$work/sweep.log"
# A failed and an unreachable host: ansible-playbook's status is not 0 (2 or 4).
[ "$status" -ne 0 ] || fail "ansible-playbook ended with 0 after a failed and an unreachable host"

expected_hosts="alpha bravo charlie echo hotel juliet${prepared:+ kilo} delta${ssh_host:+ $ssh_host}"
for host in $expected_hosts; do
  line=$(recap_of "$work/sweep.log" "$host")
  [ -n "$line" ] || fail "no recap line for $host"
  case $host in
    delta | echo | juliet | kilo) want_failed=1 ;;
    *) want_failed=0 ;;
  esac
  grep -q "unreachable=0 " <<<"$line" && grep -q "failed=$want_failed " <<<"$line" ||
    fail "recap of $host: $line"
done
canary_whole "the sweep"
# Only the folders the other user made are left in the temporary folder.
leftover=$(find "$host_temp" -mindepth 1 -maxdepth 1 ! -user 65534)
[ -z "$leftover" ] || fail "work folders left on the hosts: $leftover"
run_folders=("$results"/2*)
[ "${#run_folders[@]}" -eq 1 ] || fail "not one run folder: ${run_folders[*]}"
[ "$(readlink "$results/latest")" = "$(basename "${run_folders[0]}")" ] ||
  fail "latest does not point at the run"

python3 - "${run_folders[0]}" "$trees" "$list" "$ssh_host" "$prepared" <<'CHECK'
import hashlib, json, os, socket, sys
results, trees, digest_list, ssh_host, prepared = sys.argv[1:]

def fail(message):
    sys.exit("FAIL: " + message)

expected = {
    ("alpha", f"{trees}/alpha/bin/dropper"),
    ("bravo", f"{trees}/bravo/payload.so"),
    ("bravo", f"{trees}/bravo/deep/nested/dropper-copy"),
    ("hotel", f"{trees}/hotel/var/second-name"),
    ("juliet", "/found/before/the/bound"),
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
with open(digest_list, "rb") as stream:
    list_sha256 = hashlib.sha256(stream.read()).hexdigest()
with open(f"{results}/run.json", encoding="utf-8") as stream:
    run = json.load(stream)
if run["run_id"] != os.path.basename(results) or run["digest_list_sha256"] != list_sha256:
    fail(f"run.json: {run}")
machine_id = open("/etc/machine-id").read().strip() if os.path.exists("/etc/machine-id") else ""
for record in records:
    if list(record)[:7] != ["host", "run_id", "swept_at", "tool_version", "digest_list_sha256",
                            "hostname", "machine_id"]:
        fail(f"the run's and the host's identity do not lead: {record}")
    if record["run_id"] != run["run_id"] or record["digest_list_sha256"] != list_sha256:
        fail(f"run identity: {record}")
    if not record["swept_at"].endswith("Z") or not record["tool_version"]:
        fail(f"no time or version: {record}")
    if record["host"] != "juliet" and machine_id and record["machine_id"] != machine_id:
        fail(f"machine id: {record}")
for record in matches:
    if "matched" not in record:
        fail(f"the command line's own fields are lost: {record}")
# Each host whose sweep ran to its end closes with the command line's summary.
for host in ["alpha", "bravo", "charlie", "hotel"] + ([ssh_host] if ssh_host else []):
    if summaries.get(host, {}).get("complete") is not True:
        fail(f"{host} has no summary that says complete: {summaries.get(host)}")

want = {
    "alpha": ("swept", 0, 1, True),
    "bravo": ("swept", 0, 2, True),
    "charlie": ("swept", 1, 0, True),
    "echo": ("swept", 2, 0, False),
    "hotel": ("swept", 0, 1, True),
    "juliet": ("timed out", 124, 1, False),
    "delta": ("unreachable", None, None, False),
}
if prepared:
    want["kilo"] = ("failed", None, None, False)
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
if not report["delta"].get("reason"):
    fail(f"no reason why delta could not be reached: {report['delta']}")
if prepared and "belongs to user nobody" not in report["kilo"].get("error", ""):
    fail(f"kilo's work folder was not refused for its owner: {report['kilo']}")
CHECK
grep -q 'delta: unreachable: ' "$work/sweep.log" || fail "the printed report does not name delta unreachable"
grep -q 'juliet: 1 match, not complete, 0 messages, exit status 124 (timed out after 2 s)' "$work/sweep.log" ||
  fail "the printed report does not say juliet timed out"
grep -q 'echo: 0 matches, not complete, 1 message, exit status 2 (failed): .*cannot search .*No such file or directory' "$work/sweep.log" ||
  fail "the printed report does not give echo's failure"
# --- A run limited to one host: its own results folder, with that host alone ---------------
first_run=${run_folders[0]}
sleep 1
sweep "$work/limited.log" --limit alpha
cat "$work/limited.log"
[ "$status" -eq 0 ] || fail "the run limited to alpha ended with $status"
latest=$results/$(readlink "$results/latest")
[ "$latest" != "$first_run" ] || fail "latest still points at the first run"
[ -f "$first_run/sweep.jsonl" ] || fail "the limited run removed the first run's results"
hosts=$(jq -r '.[].host' "$latest/report.json")
[ "$hosts" = alpha ] || fail "the limited run's report names: $hosts"
[ "$(jq -r 'select(.type != "summary") | .path' "$latest/sweep.jsonl")" = "$trees/alpha/bin/dropper" ] ||
  fail "the limited run's merge: $(cat "$latest/sweep.jsonl")"
canary_whole "the limited run"
echo "sweep playbook ok (hosts: $expected_hosts)"
