"""OpenCV's Telea inpainting on the benchmark's image and the pixels our repairs filled, for reference."""
import resource
import sys
import time

import cv2

folder = sys.argv[1]
image = cv2.imread(f"{folder}/source.png")
mask = cv2.imread(f"{folder}/mask.png", cv2.IMREAD_GRAYSCALE)
start = time.perf_counter()
result = cv2.inpaint(image, mask, 3, cv2.INPAINT_TELEA)
elapsed = (time.perf_counter() - start) * 1000
cv2.imwrite(f"{folder}/telea.png", result)
peak = resource.getrusage(resource.RUSAGE_SELF).ru_maxrss / 1024
print(f"opencv telea: {elapsed:.0f} ms for {int((mask > 0).sum())} mask pixels, peak RSS {peak:.0f} MiB")
with open(f"{folder}/render-ms.txt") as figure:
    render = float(figure.read())
print(f"orvex render / opencv telea: {render / elapsed:.2f}")
