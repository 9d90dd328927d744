#!/bin/bash
# A study as a Slurm job array: every task makes one shard of the runs, with
# every core Slurm gives it, and writes its own part. Submit it from the
# folder of the study (a shared file system), then join the parts:
#
#   mkdir -p parts && sbatch --array=1-10 docs/slurm/study.sbatch study.toml
#   tolvane-batch merge parts/study-*.csv -o study.csv
#
# tolvane-batch reads the shard from SLURM_ARRAY_TASK_ID and
# SLURM_ARRAY_TASK_COUNT (task K of N makes runs K, K+N, K+2N, ...). A task
# that was cut short (time limit, preemption) goes on where its part ends
# when it is submitted again: sbatch --array=4 docs/slurm/study.sbatch study.toml
#SBATCH --job-name=tolvane-study
#SBATCH --cpus-per-task=8
#SBATCH --time=01:00:00
#SBATCH --output=parts/slurm-%A_%a.out

set -euo pipefail
study=${1:?usage: sbatch --array=1-N study.sbatch STUDY.toml}
mkdir -p parts
name=$(basename "$study" .toml)
exec tolvane-batch run "$study" -j "${SLURM_CPUS_PER_TASK:-1}" \
    -o "parts/${name}-${SLURM_ARRAY_TASK_ID}.csv"
