"""The example's sweep on a Dask cluster of two worker processes gives the
table the local sweep gives."""

import importlib.util

import pandas as pd
import pytest

import eccfit

from conftest import source

distributed = pytest.importorskip("distributed")


def example():
    found = importlib.util.spec_from_file_location("dask_sweep", source / "examples" / "dask_sweep.py")
    module = importlib.util.module_from_spec(found)
    found.loader.exec_module(module)
    return module


def test_cluster_sweep_is_the_local_sweep():
    dask_sweep = example()
    table = dask_sweep.study().iloc[::10].reset_index(drop=True)
    with distributed.LocalCluster(n_workers=2, threads_per_worker=1, processes=True,
                                  dashboard_address=None) as cluster, distributed.Client(cluster) as client:
        assert len(client.scheduler_info()["workers"]) == 2
        remote = dask_sweep.distributed_sweep(client, "double_chip", table, chunk_rows=50)
        remote_exact = dask_sweep.distributed_sweep(client, "double_chip", table, chunk_rows=64, exact=True)
    pd.testing.assert_frame_equal(remote, eccfit.sweep("double_chip", table))
    local_exact = eccfit.sweep("double_chip", table, exact=True)
    pd.testing.assert_frame_equal(remote_exact.astype(str), local_exact.astype(str))
    assert (remote_exact["exact_SDC_tr"].map(lambda x: format(x, ".40g")) ==
            local_exact["exact_SDC_tr"].map(lambda x: format(x, ".40g"))).all()
