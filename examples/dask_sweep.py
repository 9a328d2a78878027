"""A sweep on a Dask distributed cluster: the table is cut into the
partitions of a Dask DataFrame, eccfit.sweep sweeps each on a worker, and
the result comes back in order, the same table as eccfit.sweep on one
machine gives.

    python3 examples/dask_sweep.py                   # a local cluster
    python3 examples/dask_sweep.py tcp://host:8786   # an existing scheduler

Every worker needs the eccfit module (pip install . or cmake --install on
each host, or a shared PYTHONPATH).
"""

import sys

import numpy as np
import pandas as pd

import eccfit


def distributed_sweep(client, code, table, chunk_rows=256, **options):
    """eccfit.sweep(code, table, **options), computed on the client's workers."""
    import dask.dataframe as dd

    result = client.compute(eccfit.sweep(code, dd.from_pandas(table, chunksize=chunk_rows), **options)).result()
    # A frame unpickled from a worker shares its object columns with the
    # pickle, and pandas (1.5) astype(str) would write over them: a copy
    # owns its own.
    return result.copy()


def study():
    """The transient rate of mode 5 from 10^-6 to 10 FIT, both widths."""
    base = dict(scale=1, tr0=14.07517, pr0=13.22824, tr1=0.08066, pr1=0, tr2=1.53254, pr2=1.97617,
                tr3=2.29881, pr3=2.46013, tr4=1.65353, pr4=2.21815, pr5=0.52429)
    return pd.DataFrame([dict(base, width=w, tr5=t) for w in ("x4", "x8") for t in np.logspace(-6, 1, 2000)])


def main(argv):
    from dask.distributed import Client, LocalCluster

    cluster = None if len(argv) > 1 else LocalCluster(n_workers=2, threads_per_worker=1, dashboard_address=None)
    with Client(argv[1] if cluster is None else cluster) as client:
        table = distributed_sweep(client, "double_chip", study())
    if cluster is not None:
        cluster.close()
    print(table.groupby("width")[["log10_DUE_tr", "log10_SDC_tr"]].describe().T.to_string())


if __name__ == "__main__":
    main(sys.argv)
