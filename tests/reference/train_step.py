#!/usr/bin/env python3
"""Independent reference for one learning step of a 2-2-2 network with direct
connections, written straight from the learning rules (unit by unit, products
left to right). Prints the expected values used by tests/engine/LearningTest.cpp."""
import math

PI = 4 * math.atan(1)

def logistic(x): return 1 / (1 + math.exp(-x))
def gaussian(x): return math.exp(-PI * x * x)

def step(out_type, hid_type, eta=0.5):
    inp = [1.0, 0.5]
    target = [1.0, 0.0]
    wih = [[0.3, -0.2], [0.1, 0.4]]      # [input][hidden]
    who = [[0.5, -0.3], [0.2, 0.6]]      # [hidden][output]
    wio = [[0.05, -0.1], [0.15, 0.02]]   # [input][output]
    th_h = [0.1, -0.2]
    th_o = [0.05, 0.3]

    def act(kind, net, th):
        return logistic(th + net) if kind == "IntDev" else gaussian(net - th)

    net_h = [0.0, 0.0]
    for i in range(2):
        for j in range(2):
            net_h[j] += inp[i] * wih[i][j]
    a_h = [act(hid_type, net_h[j], th_h[j]) for j in range(2)]
    net_o = [0.0, 0.0]
    for j in range(2):
        for k in range(2):
            net_o[k] += a_h[j] * who[j][k]
    for i in range(2):
        for k in range(2):
            net_o[k] += inp[i] * wio[i][k]
    a_o = [act(out_type, net_o[k], th_o[k]) for k in range(2)]
    e_o = [target[k] - a_o[k] for k in range(2)]

    for k in range(2):
        a, e = a_o[k], e_o[k]
        if out_type == "IntDev":
            d = (1 - a) * a
            for j in range(2):
                who[j][k] += eta * d * e * a_h[j]
            for i in range(2):
                wio[i][k] += eta * d * e * inp[i]
            th_o[k] += eta * d * e
        else:
            x = net_o[k] - th_o[k]
            d = x * (-2 * PI) * a
            delta = d * e - x * target[k]
            e_o[k] = delta
            for j in range(2):
                who[j][k] += eta * delta * a_h[j]
            for i in range(2):
                wio[i][k] += eta * delta * inp[i]
            th_o[k] -= eta * delta
    e_h = [0.0, 0.0]
    for j in range(2):
        for k in range(2):
            e_h[j] += who[j][k] * e_o[k]
    for j in range(2):
        a, e = a_h[j], e_h[j]
        if hid_type == "IntDev":
            d = (1 - a) * a
            for i in range(2):
                wih[i][j] += eta * d * e * inp[i]
            th_h[j] += eta * d * e
        else:
            x = net_h[j] - th_h[j]
            d = x * (-2 * PI) * a
            delta = d * e
            for i in range(2):
                wih[i][j] += eta * delta * inp[i]
            th_h[j] -= eta * delta
    return dict(wih=wih, who=who, wio=wio, th_h=th_h, th_o=th_o, e_o=e_o, e_h=e_h)

for name, out_t, hid_t in [("IntDev", "IntDev", "IntDev"), ("Value", "Value", "Value"),
                           ("Hybrid1", "Value", "IntDev"), ("Hybrid2", "IntDev", "Value")]:
    r = step(out_t, hid_t)
    flat = lambda m: ", ".join(repr(v) for row in m for v in row)
    print(f'{{"{name}",')
    print(f'  {{{flat(r["wih"])}}},')
    print(f'  {{{flat(r["who"])}}},')
    print(f'  {{{flat(r["wio"])}}},')
    print(f'  {{{", ".join(map(repr, r["th_h"]))}}},')
    print(f'  {{{", ".join(map(repr, r["th_o"]))}}},')
    print(f'  {{{", ".join(map(repr, r["e_o"]))}}},')
    print(f'  {{{", ".join(map(repr, r["e_h"]))}}}}},')
