#!/usr/bin/env bash
# A one-machine Slurm cluster for the farm test: munge with a fresh key, slurmctld and slurmd
# on this machine from a generated slurm.conf, everything in a temporary folder. Sourced by the
# test; start_cluster starts the daemons and waits until the node takes jobs, stop_cluster
# stops each daemon it started by its PID (the test traps it on exit, so a failing test stops
# them too).
#
# Environment after start_cluster: SLURM_CONF for the client commands, CLUSTER_DIR.

cluster_pids=()
daemon_pids=()

# A port nobody listens on, so that runs side by side (and other work on the machine) do not
# meet.
free_port() {
  local port
  for _ in $(seq 50); do
    port=$((20000 + RANDOM % 30000))
    if ! (exec 3<>"/dev/tcp/127.0.0.1/$port") 2>/dev/null; then
      echo "$port"
      return 0
    fi
  done
  return 1
}

wait_for() {
  local seconds=$1 what=$2
  shift 2
  local deadline=$((SECONDS + seconds))
  until "$@" >/dev/null 2>&1; do
    if ((SECONDS >= deadline)); then
      echo "slurm cluster: $what did not happen within $seconds s" >&2
      return 1
    fi
    sleep 0.2
  done
}

node_idle() {
  [[ $(sinfo -h -n "$cluster_node" -o %t 2>/dev/null) == idle ]]
}

start_cluster() {
  local cpus=$1
  CLUSTER_DIR=$(mktemp -d /tmp/plinket-slurm.XXXXXX)
  local dir=$CLUSTER_DIR
  mkdir -p "$dir/state" "$dir/spool" "$dir/munge"
  chmod 700 "$dir/munge"
  local user
  user=$(id -un)
  cluster_node=$(hostname -s)

  # A key of our own, so this cluster trusts no other munge on the machine.
  mungekey --create --keyfile="$dir/munge/munge.key" --bits=1024
  chmod 400 "$dir/munge/munge.key"
  munged --foreground --force --key-file="$dir/munge/munge.key" \
    --socket="$dir/munge/munge.socket" --pid-file="$dir/munge/munged.pid" \
    --log-file="$dir/munge/munged.log" --seed-file="$dir/munge/munged.seed" \
    >>"$dir/daemons.log" 2>&1 &
  cluster_pids+=($!)
  wait_for 10 "munged's socket" test -S "$dir/munge/munge.socket"

  export SLURM_CONF=$dir/slurm.conf
  # Another program may take a free port between our look and the daemon's bind: then the
  # daemons start again on other ports, a few times at most.
  local attempt
  for attempt in 1 2 3; do
    start_daemons "$cpus" && return 0
    if ! grep -qs "Address already in use" "$dir"/*.log || ((attempt == 3)); then
      return 1
    fi
    echo "slurm cluster: a port was taken meanwhile; starting again on other ports" >&2
    stop_daemons
    rm -f "$dir/slurmctld.log" "$dir/slurmd.log"
    : >"$dir/daemons.log"
  done
}

# Writes slurm.conf with two free ports and starts slurmctld and slurmd; fails when the node does
# not take jobs in time or a daemon ends first.
start_daemons() {
  local cpus=$1 dir=$CLUSTER_DIR user
  user=$(id -un)
  local controller_port node_port
  controller_port=$(free_port)
  node_port=$(free_port)
  cat >"$SLURM_CONF" <<CONF
ClusterName=plinket
SlurmctldHost=$cluster_node(127.0.0.1)
SlurmctldPort=$controller_port
SlurmdPort=$node_port
SlurmUser=$user
SlurmdUser=$user
AuthType=auth/munge
CredType=cred/munge
AuthInfo=socket=$dir/munge/munge.socket
StateSaveLocation=$dir/state
SlurmdSpoolDir=$dir/spool
SlurmctldPidFile=$dir/slurmctld.pid
SlurmdPidFile=$dir/slurmd.pid
SlurmctldLogFile=$dir/slurmctld.log
SlurmdLogFile=$dir/slurmd.log
ProctrackType=proctrack/linuxproc
TaskPlugin=task/none
SwitchType=switch/none
MpiDefault=none
SchedulerType=sched/builtin
SelectType=select/cons_tres
SelectTypeParameters=CR_CPU
ReturnToService=2
JobAcctGatherType=jobacct_gather/none
AccountingStorageType=accounting_storage/none
MinJobAge=600
NodeName=$cluster_node NodeAddr=127.0.0.1 CPUs=$cpus State=UNKNOWN
PartitionName=local Nodes=$cluster_node Default=YES MaxTime=INFINITE State=UP
CONF

  # In the foreground (-D), so that $! is the daemon itself; their logs are in the folder.
  slurmctld -D -i -f "$SLURM_CONF" >>"$dir/daemons.log" 2>&1 &
  cluster_pids+=($!)
  slurmd -D -f "$SLURM_CONF" -N "$cluster_node" >>"$dir/daemons.log" 2>&1 &
  cluster_pids+=($!)
  daemon_pids=("${cluster_pids[@]: -2}")
  wait_for 30 "the node's registration" node_idle_or_daemon_gone || return 1
  node_idle
}

# True once the node takes jobs, or once one of the daemons has ended (which node_idle then
# reports as a failure instead of waiting out the time).
node_idle_or_daemon_gone() {
  node_idle && return 0
  local pid
  for pid in "${daemon_pids[@]}"; do
    kill -0 "$pid" 2>/dev/null || return 0
  done
  return 1
}

# Stops the two daemons of the last start_daemons and forgets their state.
stop_daemons() {
  local pid
  for pid in "${daemon_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${daemon_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  local kept=()
  for pid in "${cluster_pids[@]}"; do
    [[ " ${daemon_pids[*]} " == *" $pid "* ]] || kept+=("$pid")
  done
  cluster_pids=("${kept[@]}")
  daemon_pids=()
  rm -rf "${CLUSTER_DIR:?}/state" "$CLUSTER_DIR/spool"
  mkdir -p "$CLUSTER_DIR/state" "$CLUSTER_DIR/spool"
}

stop_cluster() {
  local pid
  for pid in "${cluster_pids[@]}"; do
    kill "$pid" 2>/dev/null || true
  done
  for pid in "${cluster_pids[@]}"; do
    wait "$pid" 2>/dev/null || true
  done
  cluster_pids=()
  if [[ -n ${CLUSTER_DIR:-} ]]; then
    rm -rf "$CLUSTER_DIR"
  fi
}
